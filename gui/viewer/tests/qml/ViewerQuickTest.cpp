// QML tests of the Viewer module: the tool bar, the readout and the command
// help over a real scene model, and the drawing item over clouds PCL wrote.
#include <veldraquicktest/QuickTestSupport.h>

#include <viewer/SceneRenderer_p.h>
#include <viewer/SelectionDataModel.h>
#include <viewer/Viewer3dModel.h>

#include <mission/MapManager.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

namespace {


/// A flight's scene for one test engine: a map manager whose clouds PCL or
/// the LAS writer write, the scene and selection models over it, and pixel
/// checks on grabbed windows.
class SceneFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::Viewer3dModel* viewerModel READ viewerModel CONSTANT)
    Q_PROPERTY(korv::SelectionDataModel* selectionModel READ selectionModel CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)

public:
    explicit SceneFixture(QObject* parent) : QObject(parent)
    {
        m_viewer->setMaps(&m_maps);
        m_viewer->setSelectionModel(m_selection);
    }

    korv::Viewer3dModel* viewerModel() const { return m_viewer; }
    korv::SelectionDataModel* selectionModel() const { return m_selection; }

    /// Writes the points ([x, y, z] lists) as a PLY, has pcl_ply2pcd turn
    /// it into a PCD, and adds that cloud in a new map; answers the number of
    /// points PCL wrote (-1 on failure).
    Q_INVOKABLE int addCloudWrittenByPcl(const QVariantList& points)
    {
        const QString ply = m_dir.filePath(QStringLiteral("cloud%1.ply").arg(m_count));
        const QString pcd = m_dir.filePath(QStringLiteral("cloud%1.pcd").arg(m_count));
        QByteArray text = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(points.size())
            + "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
              "property uchar green\nproperty uchar blue\nend_header\n";
        for (const QVariant& point : points) {
            const QVariantList xyz = point.toList();
            text += QByteArray::number(xyz.value(0).toDouble()) + ' ' + QByteArray::number(xyz.value(1).toDouble())
                + ' ' + QByteArray::number(xyz.value(2).toDouble()) + " 200 200 200\n";
        }
        QFile file(ply);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return -1;
        file.close();
        QProcess pcl;
        pcl.start(QStringLiteral(PCL_PLY2PCD), {ply, pcd, QStringLiteral("-format"), QStringLiteral("0")});
        if (!pcl.waitForFinished(60000) || pcl.exitCode() != 0)
            return -1;
        auto* map = new korv::MapData(QStringLiteral("map%1").arg(m_count), QStringLiteral("Map"), true, QMatrix4x4());
        map->addPointCloud(new korv::PointCloudData(QStringLiteral("cloud"), QStringLiteral("Cloud"), pcd, true,
                                                    QMatrix4x4(), 1.0f, map));
        return addMap(map);
    }

    /// Writes the points ([x, y, z, red, green, blue, intensity, seconds]
    /// lists) as a LAS file of this format (1 has no colours, 3 has colours
    /// and times) and adds that cloud, of this point size, in a new map;
    /// answers the number of points shown (-1 on failure).
    Q_INVOKABLE int addLasCloud(const QVariantList& points, double pointSize, int format)
    {
        QList<korv::ColoredDataPoint> cloud;
        for (const QVariant& point : points) {
            const QVariantList v = point.toList();
            cloud.append(korv::ColoredDataPoint(
                QVector3D(v.value(0).toFloat(), v.value(1).toFloat(), v.value(2).toFloat()),
                QColor(v.value(3).toInt(), v.value(4).toInt(), v.value(5).toInt()), v.value(6).toFloat(),
                korv::Time(v.value(7).toDouble(), korv::sec, true)));
        }
        const QString las = m_dir.filePath(QStringLiteral("cloud%1.las").arg(m_count));
        if (!korv::LasLoader::encode(las, cloud, format, nullptr))
            return -1;
        auto* map = new korv::MapData(QStringLiteral("map%1").arg(m_count), QStringLiteral("Map"), true, QMatrix4x4());
        map->addPointCloud(new korv::PointCloudData(QStringLiteral("cloud"), QStringLiteral("Cloud"), las, true,
                                                    QMatrix4x4(), float(pointSize), map));
        return addMap(map);
    }

    /// Sets the drone's log time (seconds).
    Q_INVOKABLE void setLogTime(double seconds) { m_viewer->setRobotLogTime(korv::Time(seconds, korv::sec, true)); }

    /// Grabs the item's window for the pixel checks.
    Q_INVOKABLE void grab(QQuickItem* item) { m_image = item->window()->grabWindow(); }
    /// The colour of the grabbed window's pixel at this position.
    Q_INVOKABLE QColor colorAt(qreal x, qreal y) const { return m_image.pixelColor(int(x), int(y)); }
    QColor background() const { return korv::SceneRenderer::Background; }
    /// Whether any pixel of the 3 x 3 square at this window position differs
    /// from the background.
    Q_INVOKABLE bool drawnAt(qreal x, qreal y) const
    {
        const QColor background = korv::SceneRenderer::Background;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint at(int(x) + dx, int(y) + dy);
                if (!m_image.rect().contains(at))
                    continue;
                const QColor c = m_image.pixelColor(at);
                if (qAbs(c.red() - background.red()) > 8 || qAbs(c.green() - background.green()) > 8
                    || qAbs(c.blue() - background.blue()) > 8)
                    return true;
            }
        }
        return false;
    }
    /// Draws a cube of `points` scattered points (and a second, smaller cube
    /// of `smallerPoints` when given) and a line offscreen, once
    /// in one go and once with a frame budget (frame after frame until the
    /// renderer is complete, at most 10,000), and answers: "frames" drawn
    /// with the budget, "complete", "differing" pixels of the two finished
    /// pictures (more than 16 levels on a channel) and "pixels"; then the
    /// camera moves and the budgeted renderer draws the new picture whole:
    /// "framesAfterMove".
    Q_INVOKABLE QVariantMap drawInFrames(int points, int budgetMs, int smallerPoints = 0) const
    {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (!context.create() || !context.makeCurrent(&surface))
            return {{QStringLiteral("error"), QStringLiteral("no OpenGL context")}};
        auto geometry = std::make_shared<korv::SceneGeometry>();
        quint32 seed = 12345;
        const auto addCube = [&](int count, float side) {
            korv::SceneGeometry::Cloud cloud;
            auto points = std::make_shared<std::vector<korv::CloudPoint>>(size_t(count));
            for (korv::CloudPoint& point : *points) {
                for (float* axis : {&point.x, &point.y, &point.z}) {
                    seed = seed * 1664525u + 1013904223u;
                    *axis = (float(seed >> 8) / float(1 << 24) - 0.5f) * side;
                }
            }
            cloud.points = points;
            cloud.pointSize = 0.05f;
            geometry->clouds.push_back(cloud);
        };
        addCube(points, 10.0f);
        if (smallerPoints > 0)
            addCube(smallerPoints, 4.0f);
        geometry->lines.push_back({{-6, -6, 0, 6, 6, 0}, Qt::red});
        korv::SceneFrame frame;
        frame.geometry = geometry;
        frame.view.lookAt(QVector3D(0, 0, 20), QVector3D(0, 0, 0), QVector3D(0, 1, 0));
        const QSize size(320, 240);
        QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::CombinedDepthStencil);
        target.bind();
        korv::SceneRenderer whole;
        whole.render(frame, size);
        const QImage wholeImage = target.toImage(false);
        korv::SceneRenderer sliced;
        sliced.setFrameBudget(budgetMs);
        int frames = 0;
        do {
            sliced.render(frame, size);
            ++frames;
        } while (!sliced.complete() && frames < 10000);
        const QImage slicedImage = target.toImage(false);
        const bool complete = sliced.complete();
        frame.view.setToIdentity();
        frame.view.lookAt(QVector3D(1, 0, 20), QVector3D(0, 0, 0), QVector3D(0, 1, 0));
        int framesAfterMove = 0;
        do {
            sliced.render(frame, size);
            ++framesAfterMove;
        } while (!sliced.complete() && framesAfterMove < 10000);
        target.release();
        context.doneCurrent();
        int differing = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = wholeImage.pixel(x, y);
                const QRgb b = slicedImage.pixel(x, y);
                if (qAbs(qRed(a) - qRed(b)) > 16 || qAbs(qGreen(a) - qGreen(b)) > 16 || qAbs(qBlue(a) - qBlue(b)) > 16)
                    ++differing;
            }
        }
        return {{QStringLiteral("frames"), frames},
                {QStringLiteral("complete"), complete},
                {QStringLiteral("framesAfterMove"), framesAfterMove},
                {QStringLiteral("differing"), differing},
                {QStringLiteral("pixels"), size.width() * size.height()}};
    }
    Q_INVOKABLE QString tempPath(const QString& name) const { return m_dir.filePath(name); }
    Q_INVOKABLE bool exists(const QString& path) const { return QFile::exists(path); }
    Q_INVOKABLE QSize imageSize(const QString& path) const { return QImageReader(path).size(); }

private:
    int addMap(korv::MapData* map)
    {
        ++m_count;
        m_maps.add(map);
        m_viewer->finishLoading();
        return m_viewer->visiblePointCount();
    }

    QTemporaryDir m_dir;
    korv::MapManager m_maps;
    korv::Viewer3dModel* m_viewer = new korv::Viewer3dModel(this);
    korv::SelectionDataModel* m_selection = new korv::SelectionDataModel(this);
    QImage m_image;
    int m_count = 0;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("scene"), new SceneFixture(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(viewer_qml, Setup)

#include "ViewerQuickTest.moc"
