// QML tests of the snapshot image provider and the painted annotation items
// with the real QML engine: images are loaded through "image://snapshot/",
// and the items are rendered and grabbed.
#include <veldraquicktest/QuickTestSupport.h>

#include <poiviewmodel/AnnotationItem.h>
#include <poiviewmodel/AnnotationModel.h>
#include <poiviewmodel/SnapshotImageProvider.h>

#include <mission/IPicture.h>
#include <mission/ISnapshot.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

/// Keeps the image of a grab result (an `ItemGrabResult`, which lives only
/// during its callback), saves it as a screenshot and reads its pixels.
class ImageProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Keeps the grabbed image and saves it under `name`; false when the
    /// image is null or could not be saved.
    Q_INVOKABLE bool keep(QObject* grab, const QString& name)
    {
        m_image = grab ? grab->property("image").value<QImage>() : QImage();
        const QString folder = QStringLiteral(VELDRA_SCREENSHOT_DIR);
        return !m_image.isNull() && QDir().mkpath(folder) && m_image.save(QDir(folder).filePath(name));
    }
    /// A pixel of the kept image.
    Q_INVOKABLE QColor pixel(int x, int y) const { return m_image.pixelColor(x, y); }

private:
    QImage m_image;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qmlRegisterType<korv::PointAnnotationItem>("PoiTest", 1, 0, "PointAnnotationItem");
        qmlRegisterType<korv::LineAnnotationItem>("PoiTest", 1, 0, "LineAnnotationItem");
        qmlRegisterUncreatableType<korv::PointAnnotationModel>("PoiTest", 1, 0, "PointAnnotationModel", "model");
        qmlRegisterUncreatableType<korv::LineAnnotationModel>("PoiTest", 1, 0, "LineAnnotationModel", "model");

        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 0));
        m_snapshot = new korv::Snapshot(QStringLiteral("abc"), new korv::Picture(image), this);

        // A picture of 200 × 200 pixels, shown by items of the same size.
        m_picture = new korv::Picture(QImage(200, 200, QImage::Format_RGB32), this);
        m_picture->editProperties()->setPixelLength(korv::Length(1, korv::mm, true));
        auto* point = new korv::PointAnnotation(m_picture->properties());
        point->setPosition(QPointF(100.5, 150.5));
        point->setText(QStringLiteral("Point A"));
        auto* line = new korv::LineAnnotation(m_picture->properties());
        line->setLine(QLineF(40.5, 150.5, 160.5, 150.5));
        line->setMeasured(true);
        line->setText(QStringLiteral("Line B"));
        m_picture->addAnnotation(point);
        m_picture->addAnnotation(line);
        m_pointModel = new korv::PointAnnotationModel(point, this);
        m_lineModel = new korv::LineAnnotationModel(line, this);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImageProvider(QStringLiteral("snapshot"), new korv::SnapshotImageProvider);
        engine->rootContext()->setContextProperty(QStringLiteral("pointModel"), m_pointModel);
        engine->rootContext()->setContextProperty(QStringLiteral("lineModel"), m_lineModel);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), new ImageProbe(engine));
    }

private:
    korv::Snapshot* m_snapshot = nullptr;
    korv::Picture* m_picture = nullptr;
    korv::PointAnnotationModel* m_pointModel = nullptr;
    korv::LineAnnotationModel* m_lineModel = nullptr;
};

} // namespace

VELDRA_QUICK_TEST_MAIN(poiviewmodel_qml, Setup)

#include "PoiViewModelQuickTest.moc"
