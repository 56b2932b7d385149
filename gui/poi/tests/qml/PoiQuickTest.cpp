// QML tests of the Poi module over an opened flight: a flight whose colour
// video ffmpeg made (3 s at 10 frames per second), with one point of
// interest whose snapshot, 1 s into the log, holds a picture of four
// coloured quarters. Each test file gets a flight of its own.
#include <veldraquicktest/QuickTestSupport.h>

#include <lumerismodel/FlightModel.h>
#include <missionfakes/TestSnapshotFeed.h>
#include <missionfixtures/FlightGenerator.h>
#include <videofixtures/VideoFixture.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <mission/PictureProperties.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

/// One opened flight for the QML side, with helpers to read pictures.
class PoiScene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* flight READ flight CONSTANT)
    Q_PROPERTY(QString poiId READ poiId CONSTANT)
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    PoiScene(const QString& video, const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
    {
        korv::FlightDescriptorData data(QStringLiteral("poi-flight"));
        data.setEkvoFilePath(QDir(folder).filePath(QStringLiteral("poi-flight.ekvo")));
        data.setVideoFilesPaths({video});
        m_descriptor = new korv::FlightDescriptor(data, this);
        m_pois = new korv::PointOfInterestManager(this);
        m_maps = new korv::MapManager(this);
        m_flight = new korv::Flight(m_descriptor, m_pois, m_maps, this);

        auto* poi = new korv::PointOfInterest(QStringLiteral("poi-1"));
        poi->setName(QStringLiteral("Crack"));
        poi->setTags({QStringLiteral("wall")});
        auto* snapshot = new korv::Snapshot(QStringLiteral("shot-1"), new korv::Picture(quarters()));
        snapshot->setLogTime(korv::Time(1.0, korv::sec, true));
        poi->addSnapshot(snapshot);
        m_pois->addPoi(poi);
        m_model = new korv::FlightModel(m_flight, nullptr, this);
    }

    // The flight's model and the flight go before what the flight uses.
    ~PoiScene() override
    {
        delete m_model;
        delete m_flight;
    }

    QObject* flight() const { return m_model; }
    QString poiId() const { return QStringLiteral("poi-1"); }
    QString folder() const { return m_folder; }

    /// The picture of the snapshot: 200 × 150 pixels in four quarters, red,
    /// green, blue and yellow from the top left, clockwise.
    static QImage quarters()
    {
        QImage image(200, 150, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 100, 75, QColor(255, 0, 0));
        painter.fillRect(100, 0, 100, 75, QColor(0, 255, 0));
        painter.fillRect(100, 75, 100, 75, QColor(0, 0, 255));
        painter.fillRect(0, 75, 100, 75, QColor(255, 255, 0));
        return image;
    }

    /// Whether the point is still held by the flight.
    Q_INVOKABLE bool hasPoi(const QString& id) const { return m_pois->pois().contains(id); }
    /// Adds a snapshot of the four quarters to the point at the log time.
    Q_INVOKABLE void addSnapshot(const QString& poiId, const QString& snapshotId, double logTime)
    {
        add(poiId, snapshotId, logTime, new korv::Picture(quarters()));
    }
    /// Adds a snapshot to the point at the log time whose picture is still on
    /// its way, as a new point's is until the video answers (`deliverPicture`).
    Q_INVOKABLE void addAwaitedSnapshot(const QString& poiId, const QString& snapshotId, double logTime)
    {
        add(poiId, snapshotId, logTime, new korv::Picture());
    }
    /// Adds a snapshot to the point at the log time whose picture will not
    /// come: its feed answered without one, as the video does at a time it
    /// holds no frame for.
    Q_INVOKABLE void addSnapshotWithoutPicture(const QString& poiId, const QString& snapshotId, double logTime)
    {
        if (korv::Snapshot* snapshot = add(poiId, snapshotId, logTime, new korv::Picture())) {
            korv::TestSnapshotFeed feed;
            snapshot->setFeed(&feed);
            snapshot->reconstruct();
        }
    }
    /// Adds a snapshot to the point at the log time whose picture file
    /// declares 60000 × 60000 pixels, more than the image reader decodes.
    Q_INVOKABLE void addSnapshotTooLarge(const QString& poiId, const QString& snapshotId, double logTime)
    {
        const QString file = QDir(m_folder).filePath(snapshotId + QStringLiteral(".png"));
        auto* picture = new korv::Picture();
        if (!korv::missionfixtures::writePngHeaderOnly(file, QSize(60000, 60000)) || !picture->setImageFile(file))
            qWarning() << "No picture file of 60000 x 60000 pixels:" << file;
        add(poiId, snapshotId, logTime, picture);
    }
    /// Gives the point's snapshot its picture, the four quarters.
    Q_INVOKABLE void deliverPicture(const QString& poiId, const QString& snapshotId)
    {
        const korv::IPointOfInterest* poi = m_pois->pois().value(poiId);
        if (!poi)
            return;
        for (korv::ISnapshot* snapshot : poi->snapshots()) {
            if (snapshot->id() == snapshotId && snapshot->picture())
                snapshot->picture()->setSources(quarters(), QImage(), korv::CameraType::Unknown, korv::Length());
        }
    }
    /// Shows the whole picture of the point's first snapshot again, in its
    /// own colours.
    Q_INVOKABLE void resetView(const QString& poiId)
    {
        const korv::IPointOfInterest* poi = m_pois->pois().value(poiId);
        if (!poi || poi->snapshots().isEmpty() || !poi->snapshots().first()->picture())
            return;
        korv::PictureProperties* properties = poi->snapshots().first()->picture()->editProperties();
        properties->setZoomCentre(1, QPointF(0.5, 0.5));
        properties->setBrightness(0);
        properties->setContrast(1);
    }
    /// The number of snapshots of the point.
    Q_INVOKABLE int snapshotCount(const QString& id) const
    {
        const korv::IPointOfInterest* poi = m_pois->pois().value(id);
        return poi ? int(poi->snapshots().size()) : -1;
    }
    /// A pixel of an image file, or of an image kept from a grab (`keep`).
    Q_INVOKABLE QColor filePixel(const QString& path, int x, int y) const
    {
        const QImage image(path);
        return image.isNull() ? QColor() : image.pixelColor(x, y);
    }
    Q_INVOKABLE QSize fileSize(const QString& path) const { return QImage(path).size(); }
    Q_INVOKABLE QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    /// Keeps the image of a grab result (alive only in its callback).
    Q_INVOKABLE bool keep(QObject* grab)
    {
        m_kept = grab ? grab->property("image").value<QImage>() : QImage();
        return !m_kept.isNull();
    }
    Q_INVOKABLE QColor keptPixel(int x, int y) const { return m_kept.pixelColor(x, y); }
    Q_INVOKABLE QSize keptSize() const { return m_kept.size(); }

private:
    /// Adds a snapshot with the picture (taken over) to the point at the
    /// log time; null, the picture deleted, without such a point.
    korv::Snapshot* add(const QString& poiId, const QString& snapshotId, double logTime, korv::Picture* picture)
    {
        korv::IPointOfInterest* poi = m_pois->pois().value(poiId);
        auto* snapshot = new korv::Snapshot(snapshotId, picture);
        if (!poi) {
            delete snapshot;
            return nullptr;
        }
        snapshot->setLogTime(korv::Time(logTime, korv::sec, true));
        poi->addSnapshot(snapshot);
        return snapshot;
    }

    QString m_folder;
    korv::FlightDescriptor* m_descriptor = nullptr;
    korv::PointOfInterestManager* m_pois = nullptr;
    korv::MapManager* m_maps = nullptr;
    korv::Flight* m_flight = nullptr;
    korv::FlightModel* m_model = nullptr;
    QImage m_kept;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        m_video = m_temp.filePath(QStringLiteral("video.mp4"));
        QString error;
        if (!korv::testing::VideoFixture::makeCounterVideo(m_video, 3, 10, 160, 120, &error))
            qFatal("The test video could not be made: %s", qPrintable(error));
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        const QString folder = m_temp.filePath(QStringLiteral("flight-%1").arg(++m_engines));
        QDir().mkpath(folder);
        engine->rootContext()->setContextProperty(QStringLiteral("scene"), new PoiScene(m_video, folder, engine));
    }

private:
    QTemporaryDir m_temp;
    QString m_video;
    int m_engines = 0;
};

} // namespace

VELDRA_QUICK_TEST_MAIN(poi_qml, Setup)

#include "PoiQuickTest.moc"
