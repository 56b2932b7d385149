// Screen tests of the flight page's drawer panels (annotations, mapping,
// integration, radiation) over the shared Lumeris world: a real central
// object whose flights are opened by the real core, their videos made by
// ffmpeg and their radiation series set on the opened flight's drone.
#include <lumerisquicktest/LumerisQuickTestSetup.h>
#include <videofixtures/VideoFixture.h>

#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>
#include <ingest/FlightFileEnvelope.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <notifications/NotificationCenter.h>
#include <robot/Robot.h>
#include <viomapping/IFlightMapper.h>
#include <viomappingfakes/TestFlightMapper.h>
#include <viomappingfakes/TestFlightMapperFactory.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace {

using namespace korv;

/// The options of every mapping run asked of the mappers below, in order.
QList<QVariantMap>& askedMappings()
{
    static QList<QVariantMap> asked;
    return asked;
}

/// The test mapper, keeping the options each run is asked with.
class RecordingMapper : public TestFlightMapper
{
    Q_OBJECT

public:
    using TestFlightMapper::TestFlightMapper;

    TaskPtr buildMapForFlight(const QVariantMap& options, bool cleanUp) override
    {
        askedMappings() << options;
        return TestFlightMapper::buildMapForFlight(options, cleanUp);
    }
};

/// A mapping environment whose state and automatic set-up a test chooses,
/// mapping with recording test mappers.
class ChosenMappingEnvironment : public TestFlightMapperFactory
{
    Q_OBJECT

public:
    ChosenMappingEnvironment() : TestFlightMapperFactory(nullptr) {}

    IFlightMapper* createFlightMapper(QNetworkAccessManager*, const QStringList& videoFiles, const QString& logFile,
                                      const QDir& vioFolder, DroneSpecType::Type robotType, bool,
                                      QObject* parent) const override
    {
        return new RecordingMapper(videoFiles, logFile, vioFolder, robotType, parent);
    }
    bool automaticEnvironmentSetupAvailable() const override { return automatic; }
    EnvForMapping::EnvForMappingState environmentMappingState() override { return state; }
    bool setupEnvironmentForMapping() override
    {
        ++setups;
        return true;
    }
    void choose(EnvForMapping::EnvForMappingState chosen, bool automaticSetup)
    {
        automatic = automaticSetup;
        state = chosen;
        emit notifyMappingEnvStateChanged(state);
    }

    EnvForMapping::EnvForMappingState state = EnvForMapping::Ready;
    bool automatic = false;
    int setups = 0;
};

/// What the panels' tests ask of C++ (`panelsTest` in QML).
class PanelsTestHelper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    ~PanelsTestHelper() override { useWorldMappingEnvironment(); }

    /// Replaces the video of a listed flight by ffmpeg's counter pattern of
    /// `seconds` at `fps` (small frames); false when ffmpeg failed.
    Q_INVOKABLE bool makeVideo(const QString& uuid, double seconds, int fps)
    {
        FlightDescriptor* descriptor = listed(uuid);
        if (!descriptor || descriptor->flight().videoFilesPaths().isEmpty())
            return false;
        const QString path = descriptor->flight().videoFilesPaths().first();
        QTemporaryDir scratch;
        const QString made = scratch.filePath(QStringLiteral("video.mp4"));
        QString error;
        if (!testing::VideoFixture::makeCounterVideo(made, seconds, fps, 160, 90, &error)) {
            qWarning() << "ffmpeg failed:" << error;
            return false;
        }
        QFile::remove(path);
        return QFile::copy(made, path);
    }

    /// Sets the radiation of an opened flight's drone: one record per
    /// [log time s, dose rate uSv/h, dose uSv], and the sensor of type 2.
    /// Made before the flight's model, which reads them when it is made.
    Q_INVOKABLE bool setRadiation(const QString& uuid, const QVariantList& records)
    {
        IVeldra* veldra = VeldraProvider::get();
        Flight* flight = veldra ? veldra->flightManager()->openedFlight(uuid) : nullptr;
        Robot* robot = flight ? flight->robot() : nullptr;
        if (!robot)
            return false;
        TimeVector<RadiationLevel>* levels = robot->editRadiationLevel();
        levels->clear();
        for (const QVariant& record : records) {
            const QVariantList values = record.toList();
            levels->append(RadiationLevel(Time(values.value(0).toDouble(), sec, true),
                                          RadiationDoseRate(values.value(1).toDouble(), uSvh, true),
                                          RadiationDose(values.value(2).toDouble(), uSv, true)));
        }
        *robot->editRadiationSensor() = RadiationSensor::get(2);
        robot->setHasRadiation(true);
        return true;
    }

    /// Adds a picture (a PNG written into the flight's folder) to the first
    /// snapshot of a point of interest of an opened flight, as a finished 3D
    /// view does; answers its path, empty on failure.
    /// The picture is written into `subfolder` of the flight's folder when
    /// one is given.
    Q_INVOKABLE QString addContextPicture(const QString& uuid, const QString& poiId, const QString& subfolder = {})
    {
        IVeldra* veldra = VeldraProvider::get();
        Flight* flight = veldra ? veldra->flightManager()->openedFlight(uuid) : nullptr;
        if (!flight || !flight->pois() || !flight->descriptor())
            return {};
        for (IPointOfInterest* poi : flight->pois()->pois()) {
            if (!poi || poi->id() != poiId || poi->snapshots().isEmpty())
                continue;
            QDir folder(QFileInfo(flight->descriptor()->flight().ekvoFilePath()).absolutePath());
            if (!subfolder.isEmpty() && (!folder.mkpath(subfolder) || !folder.cd(subfolder)))
                return {};
            const QString path = folder.filePath(poiId + QStringLiteral("-context3d-test.png"));
            QImage picture(64, 36, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            if (!picture.save(path))
                return {};
            poi->snapshots().first()->addContextPicture(path);
            return path;
        }
        return {};
    }

    /// Adds a point of interest to an opened flight at a log time its video
    /// holds no frame for: the video answers without a picture, as for a
    /// point a drone logged after its video ended. Answers the point's id.
    Q_INVOKABLE QString addPointWithoutPicture(const QString& uuid, const QString& name, double logTime)
    {
        IVeldra* veldra = VeldraProvider::get();
        Flight* flight = veldra ? veldra->flightManager()->openedFlight(uuid) : nullptr;
        if (!flight || !flight->pois())
            return {};
        const IPointOfInterest* poi =
            flight->pois()->addFromTime(flight, Time(logTime, sec, true), name, false, false, ColorMap::Grayscale);
        return poi ? poi->id() : QString();
    }

    /// Makes a listed flight an older model's: its log becomes a model-2
    /// log (which gives no video offset) of `seconds`, named in its flight
    /// file; false on failure.
    Q_INVOKABLE bool useOlderModelLog(const QString& uuid, double seconds)
    {
        FlightDescriptor* descriptor = listed(uuid);
        if (!descriptor)
            return false;
        const QString file = descriptor->flight().ekvoFilePath();
        FlightFileEnvelope::Contents contents;
        QString error;
        if (!FlightFileEnvelope::read(file, contents, &error)) {
            qWarning() << "useOlderModelLog:" << error;
            return false;
        }
        const QString log = QFileInfo(file).absoluteDir().filePath(QStringLiteral("flight.vlog"));
        contents.descriptor.setFlightLogFilePath(log);
        if (!testing::FlightFixture::writeModel2Log(log, int(seconds * testing::FlightFixture::Fps), &error)
            || !FlightFileEnvelope::writeFixture(file, contents.descriptor)) {
            qWarning() << "useOlderModelLog:" << error;
            return false;
        }
        descriptor->editFlight().setFlightLogFilePath(log);
        return true;
    }

    /// The title and text of the last notification, "title: text".
    Q_INVOKABLE QString lastNotification() const
    {
        IVeldra* veldra = VeldraProvider::get();
        const QList<NotificationData> history =
            veldra && veldra->notifications() ? veldra->notifications()->history() : QList<NotificationData>();
        return history.isEmpty() ? QString() : history.last().title() + QStringLiteral(": ") + history.last().message();
    }

    /// ImageMagick's "format widthxheight" of each file of a folder, by name.
    Q_INVOKABLE QStringList identifyFolder(const QString& folder) const
    {
        QStringList described;
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            described << name + QLatin1Char(' ') + testing::VideoFixture::identify(QDir(folder).filePath(name));
        return described;
    }

    /// The central object's mapping environment becomes one the test
    /// chooses (root models made afterwards follow its state).
    Q_INVOKABLE void chooseMappingEnvironment(int state, bool automaticSetup)
    {
        auto* veldra = dynamic_cast<Veldra*>(VeldraProvider::get());
        if (!veldra)
            return;
        if (!m_worldMappers)
            m_worldMappers = veldra->flightMapperFactory();
        veldra->setFlightMapperFactory(&m_chosen);
        m_chosen.choose(EnvForMapping::EnvForMappingState(state), automaticSetup);
    }
    /// The mapping runs asked of the chosen environment's mappers, each
    /// [flight uuid, start s, stop s, quality, calibrate, use the
    /// calibration file].
    Q_INVOKABLE QVariantList mappings() const
    {
        QVariantList list;
        for (const QVariantMap& options : askedMappings())
            list << QVariant(QVariantList{options.value(IFlightMapper::FlightUuidKey), options.value(IFlightMapper::StartKey),
                                          options.value(IFlightMapper::StopKey), options.value(QStringLiteral("quality")),
                                          options.value(IFlightMapper::DoCalibrationKey),
                                          options.value(IFlightMapper::UseCamImuCalibFileKey)});
        return list;
    }
    Q_INVOKABLE void clearMappings() { askedMappings().clear(); }

    /// How often the chosen environment was asked to set itself up.
    Q_INVOKABLE int environmentSetups() const { return m_chosen.setups; }
    /// The world's own mapping environment again.
    Q_INVOKABLE void useWorldMappingEnvironment()
    {
        auto* veldra = dynamic_cast<Veldra*>(VeldraProvider::get());
        if (veldra && m_worldMappers)
            veldra->setFlightMapperFactory(m_worldMappers);
        m_worldMappers = nullptr;
    }

private:
    static FlightDescriptor* listed(const QString& uuid)
    {
        IVeldra* veldra = VeldraProvider::get();
        return veldra && veldra->flightManager()->flights() ? veldra->flightManager()->flights()->flight(uuid) : nullptr;
    }

    ChosenMappingEnvironment m_chosen;
    IFlightMapperFactory* m_worldMappers = nullptr;
};

class PanelsSetup : public LumerisQuickTestSetup
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        LumerisQuickTestSetup::qmlEngineAvailable(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("panelsTest"), new PanelsTestHelper(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(lumeris_panels_qml, PanelsSetup)

#include "PanelsQuickTest.moc"
