// QML tests of the video page, the drone view, the telemetry overlay and the
// picture menus over real flight models.
#include <veldraquicktest/QuickTestSupport.h>

#include <lumerismodel/FlightModel.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <mission/PictureProperties.h>
#include <missionfakes/TestPicture.h>
#include <robot/Robot.h>
#include <videodeckmodel/FlightVideoModel.h>
#include <videofixtures/VideoFixture.h>

#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

korv::Time seconds(double value)
{
    return korv::Time(value, korv::sec, true);
}

/// One opened flight: its folder, managers, recorded drone and flight model.
struct OpenedFlight
{
    QTemporaryDir temp;
    std::unique_ptr<korv::FlightDescriptor> descriptor;
    korv::PointOfInterestManager pois;
    korv::MapManager maps;
    korv::Robot robot;
    std::unique_ptr<korv::Flight> flight;
    std::unique_ptr<korv::FlightModel> model;
};

/// Flights for the QML side (`videoTest`): a colour video of 3 s at 10
/// frames per second (160 x 120) made by ffmpeg, optionally a thermal one
/// of the same length, and a drone recorded at 0, 1 and 2 s (video time =
/// log time): camera pitch -10, -20, -30 degrees, camera distance 1 m, 2 m
/// and unknown, altitude 1, 2, 3 m, heading 0, 90, 180 degrees, the thermal
/// frames' raw range 100-900, 200-800, 300-700, radiation 1, 2, 3 uSv/h.
class VideoTest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString error READ error CONSTANT)

public:
    explicit VideoTest(QObject* parent) : QObject(parent)
    {
        QString error;
        if (!m_videos.isValid())
            m_error = QStringLiteral("no temporary folder");
        else if (!korv::testing::VideoFixture::makeCounterVideo(colourVideo(), 3, 10, 160, 120, &error)
                 || !korv::testing::VideoFixture::makeRampVideo(thermalVideo(), 3, 10, 256, 192, &error))
            m_error = QStringLiteral("the fixture videos: ") + error;
    }

    QString error() const { return m_error; }

    /// A new opened flight, with a thermal video when asked, whose drone has
    /// radiation data when asked. Owned by the helper until `closeFlights`.
    Q_INVOKABLE QObject* openFlight(bool thermal, bool radiation)
    {
        auto opened = std::make_unique<OpenedFlight>();
        korv::FlightDescriptorData data(QStringLiteral("flight-%1").arg(m_flights.size()));
        data.setMission(QStringLiteral("Inspection"), QStringLiteral("Flight"), 1, QDateTime());
        data.setVideoFilesPaths({colourVideo()});
        if (thermal)
            data.setThermalVideoFilePath(thermalVideo());
        data.setEkvoFilePath(opened->temp.filePath(QStringLiteral("flight.ekvo")));
        opened->descriptor = std::make_unique<korv::FlightDescriptor>(data);
        opened->flight = std::make_unique<korv::Flight>(opened->descriptor.get(), &opened->pois, &opened->maps);
        record(opened->robot, radiation);
        opened->model = std::make_unique<korv::FlightModel>(opened->flight.get(), nullptr);
        opened->flight->setRobot(&opened->robot);
        // Its videos are read on a worker: the page is made once they are.
        const korv::FlightVideoModel* video = opened->model->video();
        if (!QTest::qWaitFor([video] { return !video->readingFiles(); }, 60000))
            m_error = QStringLiteral("the videos were not read");
        QObject* model = opened->model.get();
        m_flights.push_back(std::move(opened));
        return model;
    }

    /// Adds to the last opened flight a point of interest `id` whose snapshot
    /// has a picture with a thermal layer, 3 m from the camera; answers its id.
    Q_INVOKABLE QString addThermalPoint(const QString& id)
    {
        if (m_flights.empty())
            return QString();
        auto* picture = new korv::TestPicture();
        QImage visible(64, 48, QImage::Format_RGB888);
        visible.fill(Qt::darkGreen);
        QImage heat(32, 24, QImage::Format_Grayscale8);
        heat.fill(128);
        picture->setSources(visible, heat, korv::CameraType(), korv::Length());
        picture->editProperties()->setHasThermal(true);
        picture->editProperties()->setDistance(korv::Length(3, korv::m, true));
        picture->setLoaded(true);
        auto* poi = new korv::PointOfInterest(id);
        poi->addSnapshot(new korv::Snapshot(id + QStringLiteral("-shot"), picture));
        m_flights.back()->pois.addPoi(poi);
        return id;
    }

    Q_INVOKABLE void closeFlights() { m_flights.clear(); }

    /// A pixel of a grab result's image (alive only in its callback).
    Q_INVOKABLE QColor pixelOf(QObject* grab, int x, int y) const
    {
        return grab ? grab->property("image").value<QImage>().pixelColor(x, y) : QColor();
    }

private:
    static void record(korv::Robot& robot, bool radiation)
    {
        const double pitch[] = {-10, -20, -30};
        const double heading[] = {0, 90, 180};
        const quint16 thermalMin[] = {100, 200, 300};
        const quint16 thermalMax[] = {900, 800, 700};
        for (int i = 0; i < 3; ++i) {
            const korv::Time t = seconds(i);
            robot.editCameraState()->editPitch()->append(
                korv::TimeStampedData<korv::Angle>(t, korv::Angle(pitch[i], korv::deg, true)));
            const korv::Length distance = i < 2 ? korv::Length(i + 1, korv::m, true) : korv::Length();
            robot.editCameraRange()->append(korv::CameraRange(t, distance, korv::Length(), 3));
            const QQuaternion turn = QQuaternion::fromAxisAndAngle(0, 0, 1, float(-heading[i]));
            robot.editPosition()->append(korv::Position(t, QVector3D(0, 0, float(i + 1)), turn));
            robot.editThermalFramesInfo()->append(korv::ThermalFrameInfo(t, thermalMin[i], thermalMax[i]));
            robot.editRadiationLevel()->append(korv::RadiationLevel(
                t, korv::RadiationDoseRate(i + 1, korv::uSvh, true), korv::RadiationDose(10 * (i + 1), korv::uSv, true)));
        }
        robot.setVideoOffset(seconds(0));
        robot.updateCameraPositionSource();
        robot.computeThermalVideoMinMax();
        robot.setHasRadiation(radiation);
    }

    QString colourVideo() const { return m_videos.filePath(QStringLiteral("colour.mp4")); }
    QString thermalVideo() const { return m_videos.filePath(QStringLiteral("thermal.mp4")); }

    QTemporaryDir m_videos;
    QString m_error;
    std::vector<std::unique_ptr<OpenedFlight>> m_flights;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("videoTest"), new VideoTest(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(lumerisplugin_video_qml, Setup)

#include "VideoViewQuickTest.moc"
