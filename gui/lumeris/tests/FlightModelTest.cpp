// The flight model over an opened flight: the point filter of the lidar
// export, its commands, context pictures' removal, and what stays safe once
// the flight is gone.

#include "FlightModelFixture.h"

#include <lumerismodel/FlightModel.h>
#include <lumerismodel/RobotModel.h>

#include <logreader/LogWriter.h>
#include <mission/FlightFile.h>
#include <poiviewmodel/PointOfInterestModel.h>
#include <telemetryfeed/Tarvo2LogFeed.h>
#include <videodeckmodel/FlightVideoModel.h>
#include <videofixtures/VideoFixture.h>
#include <viewer/Viewer3dModel.h>

#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace korv;
using namespace korv::flighttest;

namespace {

// The filter the model hands to the export request.
Flight::PointFilter requestedFilter(FlightModel& model, Flight& flight)
{
    Flight::PointFilter filter;
    QObject::connect(&flight, &Flight::askExportFilteredPoints, &flight,
                     [&](Flight*, const QString&, const Flight::PointFilter& given) { filter = given; });
    model.exportFilteredPointCloud(QStringLiteral("/out/cloud.las"));
    return filter;
}

struct FilterCase
{
    const char* name;
    double timeSec;
    float z;
    bool testTime;
    bool passes;
};

// Time cut-offs 10 s to 20 s of video (12 s to 22 s of log with the
// drone's 2 s offset), heights 1 m to 5 m of a scene 0 m to 10 m high.
const FilterCase filterCases[] = {
    {"inside", 15.0, 3.0f, true, true},
    {"on the first time", 12.0, 3.0f, true, true},
    {"on the last time", 22.0, 3.0f, true, true},
    {"before the first time", 11.99, 3.0f, true, false},
    {"after the last time", 22.01, 3.0f, true, false},
    {"time not asked", 30.0, 3.0f, false, true},
    {"on the lowest height", 15.0, 1.0f, true, true},
    {"on the highest height", 15.0, 5.0f, true, true},
    {"below", 15.0, 0.99f, true, false},
    {"above", 15.0, 5.01f, true, false},
    {"above, time not asked", 30.0, 5.01f, false, false},
};

bool passes(const Flight::PointFilter& filter, const FilterCase& c)
{
    ColoredDataPoint point(QVector3D(1.0f, 2.0f, c.z), Qt::red, 0.0f, seconds(c.timeSec));
    return filter(point, c.testTime);
}

// Over the fixture's scene, 0 m to 10 m high.
void setCutoffs(Viewer3dModel* viewer)
{
    viewer->setCutoffTimeMinSec(10.0);
    viewer->setCutoffTimeMaxSec(20.0);
    viewer->setCutoffHeightMin(1.0);
    viewer->setCutoffHeightMax(5.0);
}

class FlightModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_setup.addCloud();
        m_setup.giveRobot();
        m_model = std::make_unique<FlightModel>(m_setup.flight.get(), nullptr);
        waitForClouds(m_model->viewer3d());
        setCutoffs(m_model->viewer3d());
    }

    FlightSetup m_setup;
    std::unique_ptr<FlightModel> m_model;
};

TEST_F(FlightModelTest, PointFilterTable)
{
    EXPECT_EQ(m_model->viewer3d()->cutoffHeightMin(), 1.0);
    EXPECT_EQ(m_model->viewer3d()->cutoffHeightMax(), 5.0);
    const Flight::PointFilter filter = requestedFilter(*m_model, *m_setup.flight);
    ASSERT_TRUE(filter);
    for (const FilterCase& c : filterCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(passes(filter, c), c.passes);
    }
}

// The filter keeps the cut-offs and the offset of the moment the export was
// asked for: later changes, the flight model's end and the flight's end
// change nothing, and it runs on a worker thread.
TEST_F(FlightModelTest, PointFilterKeepsItsCutoffsWhileTheExportRuns)
{
    const Flight::PointFilter filter = requestedFilter(*m_model, *m_setup.flight);
    ASSERT_TRUE(filter);
    m_model->viewer3d()->setCutoffTimeMinSec(0.0);
    m_model->viewer3d()->setCutoffTimeMaxSec(100.0);
    m_model->viewer3d()->setCutoffHeightPercentMin(0.0);
    m_model->viewer3d()->setCutoffHeightPercentMax(100.0);
    m_setup.robot.setVideoOffset(seconds(50));
    m_model.reset();
    m_setup.flight.reset();

    QList<bool> results = QtConcurrent::run([&] {
                              QList<bool> answers;
                              for (const FilterCase& c : filterCases)
                                  answers << passes(filter, c);
                              return answers;
                          }).result();
    ASSERT_EQ(results.size(), int(std::size(filterCases)));
    for (int i = 0; i < results.size(); ++i)
        EXPECT_EQ(results.at(i), filterCases[i].passes) << filterCases[i].name;
}

TEST_F(FlightModelTest, CreatesPointModelsOnlyForHeldPoints)
{
    m_setup.addPoint(QStringLiteral("p1"), true);
    QObject owner;
    EXPECT_EQ(m_model->createPointOfInterest(QStringLiteral("unknown"), &owner), nullptr);
    PointOfInterestModel* made = m_model->createPointOfInterest(QStringLiteral("p1"), &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &owner);
    EXPECT_EQ(made->id(), QStringLiteral("p1"));
}

// A file URL is read as one; any other text is a local path, taken as it is
// (a "%" there is part of a name: the dialogs' paths come decoded).
TEST_F(FlightModelTest, RequestsCarryTheFlightAndDecodedPaths)
{
    QSignalSpy pois(m_setup.flight.get(), &Flight::askExportPointsOfInterest);
    QSignalSpy report(m_setup.flight.get(), &Flight::askCreateDocxReport);
    QSignalSpy rad(m_setup.flight.get(), &Flight::askExportRadValues);
    QSignalSpy mapping(m_setup.flight.get(), &Flight::askMapflight);
    m_model->exportPointsOfInterest(QStringLiteral("file:///home/u/My%20Points"));
    m_model->exportPointsOfInterest(QStringLiteral("/home/u/tank #1? 100% done"));
    m_model->exportPointsOfInterest(QStringLiteral("/home/u/My%20Points"));
    m_model->createDocxReport(QStringLiteral("/r/report.docx"));
    m_model->exportRadValues(QStringLiteral("/r/values.csv"));
    m_model->createMap();
    ASSERT_EQ(pois.count(), 3);
    EXPECT_EQ(pois.at(0).at(0).value<Flight*>(), m_setup.flight.get());
    EXPECT_EQ(pois.at(0).at(1).toString(), QStringLiteral("/home/u/My Points"));
    EXPECT_EQ(pois.at(1).at(1).toString(), QStringLiteral("/home/u/tank #1? 100% done"));
    EXPECT_EQ(pois.at(2).at(1).toString(), QStringLiteral("/home/u/My%20Points"));
    ASSERT_EQ(report.count(), 1);
    EXPECT_EQ(report.at(0).at(1).toString(), QStringLiteral("/r/report.docx"));
    ASSERT_EQ(rad.count(), 1);
    EXPECT_EQ(rad.at(0).at(1).toString(), QStringLiteral("/r/values.csv"));
    EXPECT_EQ(mapping.count(), 1);
}

TEST_F(FlightModelTest, ReadsTheFlightAndFollowsTheVideo)
{
    EXPECT_EQ(m_model->dir(), QFileInfo(m_setup.folder.path()).absoluteFilePath());
    EXPECT_EQ(m_model->robot()->robot(), &m_setup.robot);
    EXPECT_EQ(m_model->video()->offsetSec(), 2.0);
    EXPECT_EQ(m_model->logToVideoTime(12.5), 10.5);
    QSignalSpy changed(m_model.get(), &FlightModel::currentTimeChanged);
    m_model->video()->setOffsetSec(3.0);
    EXPECT_EQ(changed.count(), 1);
    // No video file: the video stays at its start, which is 2 s of log.
    EXPECT_EQ(m_model->currentTime().value(sec), 2.0);
    EXPECT_EQ(m_model->currentVideoTimeDouble(), 0.0);
    EXPECT_EQ(m_model->currentVideoTime(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(m_model->viewer3d()->robotLogTime().value(sec), 2.0);
}

// The log and videos the flight names but that are not there, by name, log
// first; files that are there, and paths the flight does not give, are not listed.
TEST_F(FlightModelTest, ListsTheMissingLogAndVideos)
{
    EXPECT_TRUE(m_model->missingFiles().isEmpty()) << "no file named, none missing";
    FlightDescriptorData& data = m_setup.descriptor->editFlight();
    data.setFlightLogFilePath(m_setup.folder.filePath(QStringLiteral("flight.kvn")));
    data.setVideoFilesPaths({m_setup.folder.filePath(QStringLiteral("video_001.MP4")),
                             m_setup.folder.filePath(QStringLiteral("video_002.MP4"))});
    EXPECT_EQ(m_model->missingFiles(), QStringList({"flight.kvn", "video_001.MP4", "video_002.MP4"}));
    QFile video(m_setup.folder.filePath(QStringLiteral("video_002.MP4")));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.close();
    // A folder of the log's name is no log.
    ASSERT_TRUE(m_setup.folder.mkpath(QStringLiteral("flight.kvn")));
    EXPECT_EQ(m_model->missingFiles(), QStringList({"flight.kvn", "video_001.MP4"}));
}

// A point without snapshot gets no picture: nothing is written, no event.
TEST_F(FlightModelTest, NoContextPictureForAPointWithoutSnapshot)
{
    m_setup.addPoint(QStringLiteral("bare"), false);
    QObject owner;
    PointOfInterestModel* bare = m_model->createPointOfInterest(QStringLiteral("bare"), &owner);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(m_model->screenshot3dName(bare).isEmpty());
    veldratest::LogCapture log;
    m_model->screenshot3d(bare);
    EXPECT_TRUE(log.find(QtDebugMsg, QStringLiteral("UI event")).isEmpty());
    EXPECT_EQ(m_setup.folder.entryList(QDir::Files).size(), 0);
}

// Every snapshot drops the picture; only a context picture inside the
// flight's folder is deleted.
TEST_F(FlightModelTest, RemovesOnlyContextPicturesOfTheFlight)
{
    PointOfInterest* poi = m_setup.addPoint(QStringLiteral("p1"), true);
    ISnapshot* snapshot = poi->snapshots().first();
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const auto write = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        return path;
    };
    const QString target = write(outside.filePath(QStringLiteral("p1-context3d-x.png")));
    const QString linked = m_setup.folder.filePath(QStringLiteral("p1-context3d-link.png"));
    ASSERT_TRUE(QFile::link(target, linked));
    const struct
    {
        const char* name;
        QString path;
        bool deleted;
    } cases[] = {
        {"context picture in the folder", write(m_setup.folder.filePath(QStringLiteral("p1-context3d-a.png"))), true},
        {"another file in the folder", write(m_setup.folder.filePath(QStringLiteral("flight-uuid.ekvo"))), false},
        {"context picture elsewhere", target, false},
        {"link out of the folder", linked, false},
        {"climbing out", m_setup.folder.filePath(QStringLiteral("../../") + QFileInfo(outside.path()).fileName()
                                                 + QStringLiteral("/p1-context3d-x.png")),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        snapshot->addContextPicture(c.path);
        veldratest::LogCapture log;
        m_model->removeScreenshot3d(c.path);
        EXPECT_FALSE(snapshot->contextPictures().contains(c.path));
        EXPECT_NE(QFileInfo::exists(c.path), c.deleted);
        const auto finished = log.find(QtDebugMsg, QStringLiteral("UI event"));
        ASSERT_EQ(finished.size(), 2);
        EXPECT_TRUE(finished.last().text.endsWith(c.deleted ? QStringLiteral("\"true\"") : QStringLiteral("\"false\"")))
            << finished.last().text.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Once the flight is deleted (its drone with it), moving the video reaches
// nothing of them and every command does nothing.
TEST_F(FlightModelTest, NothingIsTouchedAfterTheFlightIsDeleted)
{
    m_setup.addPoint(QStringLiteral("p1"), true);
    QObject owner;
    PointOfInterestModel* poi = m_model->createPointOfInterest(QStringLiteral("p1"), &owner);
    // The drone's data model goes with the flight.
    auto drone = std::make_unique<Robot>();
    m_setup.flight->setRobot(drone.get());
    ASSERT_EQ(m_model->robot()->robot(), drone.get());
    m_setup.flight.reset();
    drone.reset();
    QSignalSpy changed(m_model.get(), &FlightModel::currentTimeChanged);
    m_model->video()->seek(4.0);
    m_model->video()->setOffsetSec(9.0);
    m_model->setCurrentTime(3.0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_model->robot()->robot(), nullptr);
    EXPECT_EQ(m_model->flight(), nullptr);
    EXPECT_FALSE(m_model->loaded());
    EXPECT_TRUE(m_model->dir().isEmpty());
    EXPECT_TRUE(m_model->videoFiles().isEmpty());
    EXPECT_EQ(m_model->createPointOfInterest(QStringLiteral("p1"), &owner), nullptr);
    EXPECT_TRUE(m_model->screenshot3dName(poi).isEmpty());
    QSignalSpy askClose(m_model.get(), &FlightModel::askClose);
    m_model->close();
    ASSERT_EQ(askClose.count(), 1);
    EXPECT_EQ(askClose.at(0).at(0).value<FlightDescriptor*>(), nullptr);
    m_model->addNewPointOfInterest();
    m_model->restorePointOfInterestsFromRobot();
    EXPECT_EQ(m_setup.pois.pois().size(), 1);
}

TEST_F(FlightModelTest, RestoringPointsNeedsTheDrone)
{
    FlightSetup bare;
    FlightModel model(bare.flight.get(), nullptr);
    veldratest::LogCapture log;
    model.restorePointOfInterestsFromRobot();
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Cannot restore POIs from robot")).size(), 1);
}

// An older model's flight as the program opens it: its drone read from its
// log by the older model's feed, a video of 4 s.
struct OlderModelFlight
{
    OlderModelFlight()
    {
        EXPECT_TRUE(temp.isValid());
        const QDir folder(temp.path());
        const QString video = folder.filePath(QStringLiteral("FLT0001_001.MP4"));
        const QString log = folder.filePath(QStringLiteral("FLT0001.vlog"));
        EXPECT_TRUE(korv::testing::VideoFixture::makeCounterVideo(video, 4, 10, 160, 90));
        LogWriter writer;
        LogFileDef def;
        def.robotId = QStringLiteral("T2-0042");
        def.flightName = QStringLiteral("North wall");
        def.timeStamp = Time(1709633700000.0, msec, true);
        writer.setFileDef(def);
        writer.addVariable("state_estimation", "time", LogVariable::UInt32, 1, {0, 1000, 2000, 3000});
        writer.addVariable("state_estimation", "altitude", LogVariable::Float, 1, {1, 2, 3, 4});
        QString error;
        EXPECT_TRUE(writer.save(log, &error)) << qPrintable(error);
        FlightDescriptorData data(QStringLiteral("older-flight"));
        data.editRobot()->setRobotType(DroneSpecType::Tarvo2);
        data.setEkvoFilePath(folder.filePath(QStringLiteral("older-flight.ekvo")));
        data.setFlightLogFilePath(log);
        data.setVideoFilesPaths({video});
        descriptor = std::make_unique<FlightDescriptor>(data);
        Tarvo2LogFeed feed(&robot, nullptr);
        EXPECT_TRUE(feed.load(log, TaskInfoPtr::create()));
    }

    /// The flight and its managers, as opened.
    struct Opened
    {
        PointOfInterestManager pois;
        MapManager maps;
        std::unique_ptr<Flight> flight;
    };

    /// The flight read from its file (when there is one), with the drone.
    std::unique_ptr<Opened> open()
    {
        auto opened = std::make_unique<Opened>();
        opened->flight = std::make_unique<Flight>(descriptor.get(), &opened->pois, &opened->maps);
        QString error;
        if (QFileInfo::exists(descriptor->flight().ekvoFilePath())) {
            EXPECT_TRUE(FlightFile::loadFlight(opened->flight.get(), &error)) << qPrintable(error);
        }
        opened->flight->setRobot(&robot);
        return opened;
    }

    QTemporaryDir temp;
    std::unique_ptr<FlightDescriptor> descriptor;
    Robot robot;
};

// A point of interest made on an older model's flight at 0:02 of its video is
// at 0:02 again once the flight is saved and opened again, and choosing it
// takes the video there.
TEST(OlderModelFlightTest, APointKeepsTheTimeTheUserSawAcrossSaveAndReopen)
{
    OlderModelFlight older;
    {
        const auto opened = older.open();
        FlightModel model(opened->flight.get(), nullptr);
        // The player reads its video's length on a worker.
        ASSERT_TRUE(QTest::qWaitFor([&model] { return !model.video()->readingFiles(); }, 60000));
        model.video()->seek(2.0);
        EXPECT_EQ(model.currentVideoTime(), QStringLiteral("00:00:02.000"));
        model.addNewPointOfInterest();
        ASSERT_EQ(opened->pois.pois().size(), 1);
        const ISnapshot* made = opened->pois.pois().first()->snapshots().value(0);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->logTime().isValid());
        EXPECT_DOUBLE_EQ(made->logTime().value(sec), 2.0);
        QString error;
        ASSERT_TRUE(FlightFile::saveFlight(opened->flight.get(), &error)) << qPrintable(error);
    }
    const auto reopened = older.open();
    ASSERT_EQ(reopened->pois.pois().size(), 1);
    const ISnapshot* read = reopened->pois.pois().first()->snapshots().value(0);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->logTime().isValid());
    EXPECT_DOUBLE_EQ(read->logTime().value(sec), 2.0);
    FlightModel model(reopened->flight.get(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&model] { return !model.video()->readingFiles(); }, 60000));
    model.setCurrentTime(read->logTime().value(sec));
    EXPECT_DOUBLE_EQ(model.video()->timePosition(), 2.0);
}

} // namespace
