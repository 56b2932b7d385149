/*
 * Drives the flight mapper, its factory and its WSL 2 engine against a fake "wsl" on PATH. Some
 * tests stop short of a run and look at the parameter lines of frontend.log, the relayed tracking
 * signal or the factory's exception. The two at the end import a distribution image, let the
 * engine start a Python back end from it and read the protocol records in wsl2.log. In those the
 * order counts: the image is imported before the engine is made, and spies and connections are in
 * place before the task or the initialisation starts.
 */
#include "Wsl2TestSupport.h"

#include <mappingfixtures/FlightFixture.h>
#include <wsl2/DistroUpdateManager.h>
#include <wsl2/MaplabFlightMapper.h>
#include <wsl2/MaplabWsl2Distro.h>
#include <wsl2/Wsl2Exception.h>
#include <wsl2/Wsl2FlightMapperFactory.h>
#include <wsl2/Wsl2MaplabEngine.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using korv::testing::FlightFixture;
using korv::MaplabFlightMapper;
using korv::Wsl2Exception;
using korv::Wsl2MaplabEngine;
using korv::Wsl2MapperUtils;
using korv::testing::FakeWsl;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a missing log shows
// up as a failed content check in the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty parts are kept: an empty or missing file gives a list of one empty string, not an empty
// list.
QStringList lines(const QString& path)
{
    return QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
}

// Adds a work folder and a mapper built on it to the WSL environment of the base. Mappers are
// locals of the tests, so they go before the network manager whose address they are given.
class Wsl2Mapper : public korv::test::Wsl2Test
{
protected:
    void SetUp() override
    {
        Wsl2Test::SetUp();
        ASSERT_TRUE(m_work.isValid());
        // Just a foreign distribution is registered, so a test starts with no "trackforge-"
        // version installed.
        m_fake.setRegistered({"Ubuntu"});
    }

    // Names the flight's video and log without creating them. Building or inspecting a task works
    // without these files; the whole run writes them first.
    std::unique_ptr<MaplabFlightMapper> makeMapper(const QString& vio)
    {
        return std::make_unique<MaplabFlightMapper>(&m_network, QStringList{m_work.filePath("FLIGHT.MOV")},
                                                    m_work.filePath("FLIGHT.LOG"), QDir(vio),
                                                    korv::DroneSpecType::Tarvo2, false);
    }

    QNetworkAccessManager m_network;
    // Created with the fixture, before SetUp() redirects TMPDIR, so it does not lie in the
    // temporary folder of the test's home.
    QTemporaryDir m_work;
};

// Follows the options into the run's parameters by way of the lines in frontend.log; the task is
// built but not started. The first case also pins the defaults of options left out, such as 20
// tracking failures and 1 optimization round.
TEST_F(Wsl2Mapper, OptionsBecomeTheRunsParameters)
{
    struct Case
    {
        const char* name;
        QVariantMap options;
        // Whole lines that must occur somewhere in the log. Other lines are not checked, so the
        // later cases name just those they are about.
        QStringList expected;
    };
    // A text is accepted where it reads as a number: "12.5" gives 12.5. "soon" falls back to 0,
    // the same value as the stop time the second case leaves out.
    const Case cases[] = {
        {"only start and stop",
         {{"start", 10}, {"stop", 70}},
         {"Flight id: flight_uuid", "Start vio time: 10", "Stop vio time: 70",
          "Camera calibration file: using common calibration file", "Max tracking failure: 20",
          "Optimization round: 1", "Robot type: Tarvo2", "Calibration flight: False"}},
        {"start as a text", {{"start", "12.5"}, {"flight_uuid", "f-1"}, {"do_calibration", true}},
         {"Flight id: f-1", "Start vio time: 12.5", "Stop vio time: 0", "Calibration flight: True"}},
        {"start that is no number", {{"start", "soon"}}, {"Start vio time: 0"}},
    };
    for (const Case& c : cases) {
        // A folder per case keeps the logs apart. Blanks become hyphens, so the first case uses
        // "vio-only-start-and-stop".
        const QString vio = m_work.filePath(QStringLiteral("vio-%1").arg(c.name).replace(' ', '-'));
        {
            // The inner block destroys the mapper before frontend.log is read, so the check sees
            // the file as a finished mapper leaves it.
            auto mapper = makeMapper(vio);
            EXPECT_EQ(mapper->vioMapFiles().pointCloudPath(), QString());
            EXPECT_EQ(mapper->vioMapFiles().trajPath(), QString());
            EXPECT_EQ(mapper->vioMapFiles().mapFolderPath(), QString());
            const korv::TaskPtr task = mapper->buildMapForFlight(c.options, false);
            ASSERT_TRUE(task) << c.name;
            EXPECT_EQ(task->info()->state(), korv::Tasks::Waiting) << c.name;
            // One run per mapper.
            EXPECT_FALSE(mapper->buildMapForFlight(c.options, false)) << c.name;
        }
        const QStringList log = lines(QDir(vio).filePath("frontend.log"));
        for (const QString& line : c.expected)
            EXPECT_TRUE(log.contains(line)) << c.name << ": " << qPrintable(line);
    }
}

// Emits the engine's signal by hand, so the relay is tested without a back end. The failure count
// must be stored and both maps passed on unchanged and in order.
TEST_F(Wsl2Mapper, TrackingResultsAreRelayed)
{
    auto mapper = makeMapper(m_work.filePath("vio"));
    QSignalSpy relayed(mapper.get(), &korv::IFlightMapper::temporaryMapGenerated);
    EXPECT_EQ(mapper->trackingFailuresCount(), 0);
    const QList<korv::VioMapFiles> maps{korv::VioMapFiles("/w/a/cloud.las", "/w/a/traj.csv", "/w/a"),
                                        korv::VioMapFiles("/w/b/cloud.las", "/w/b/traj.csv", "/w/b")};
    // No event loop runs between this line and the checks, so a queued relay would not have
    // arrived and the test would fail.
    emit mapper->mappingEngine()->trackingComplete(3, maps);
    EXPECT_EQ(mapper->trackingFailuresCount(), 3);
    ASSERT_EQ(relayed.count(), 1);
    const auto got = relayed.at(0).at(0).value<QList<korv::VioMapFiles>>();
    // value() gives an empty list if the argument has another type, so the size must be settled
    // before the elements are indexed.
    ASSERT_EQ(got.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(got[i].pointCloudPath(), maps[i].pointCloudPath());
        EXPECT_EQ(got[i].trajPath(), maps[i].trajPath());
        EXPECT_EQ(got[i].mapFolderPath(), maps[i].mapFolderPath());
    }
}

// Uses one factory twice, first with "wsl" hidden and then with it back on PATH: a failed attempt
// must not be remembered.
TEST_F(Wsl2Mapper, NoMapperWithoutWsl)
{
    korv::Wsl2FlightMapperFactory factory;
    m_fake.hideFromPath();
    QObject owner;
    try {
        factory.createFlightMapper(&m_network, {}, "FLIGHT.LOG", QDir(m_work.path()), korv::DroneSpecType::Tarvo2,
                                   false, &owner);
        // Records the failure without leaving the test, so the second half with "wsl" present
        // still runs.
        ADD_FAILURE() << "no exception";
    } catch (const Wsl2Exception& exception) {
        EXPECT_EQ(exception.error(), Wsl2MapperUtils::NotFound);
    }
    // A failed creation must not leave a half-made mapper behind under the owner.
    EXPECT_TRUE(owner.children().isEmpty());

    m_fake.showOnPath();
    // The mapper becomes a child of the owner and is deleted with it. The owner is declared after
    // the factory, so both go before the factory does.
    korv::IFlightMapper* mapper = factory.createFlightMapper(&m_network, {"a.MOV"}, "FLIGHT.LOG",
                                                             QDir(m_work.path()), korv::DroneSpecType::Tarvo3, true,
                                                             &owner);
    ASSERT_NE(qobject_cast<MaplabFlightMapper*>(mapper), nullptr);
    EXPECT_EQ(mapper->parent(), &owner);
    EXPECT_EQ(mapper->videoFiles(), QStringList({"a.MOV"}));
    EXPECT_EQ(mapper->robotType(), korv::DroneSpecType::Tarvo3);
    EXPECT_EQ(mapper->mappingEngine()->backendRuntime(), factory.mappingBackendId());
}

// A whole mapping: the fake "wsl" starts the Python back end from the imported
// image, the engine talks to it over the protocol.
TEST_F(Wsl2Mapper, WholeRunThroughTheImportedBackEnd)
{
    // 72 s of flight, so the run can map 10 s to 70 s.
    const double seconds = 72;
    QString error;
    ASSERT_TRUE(FlightFixture::makeVideo(m_work.filePath("FLIGHT.MOV"), FlightFixture::VideoKind::LongGop, seconds,
                                         160, 90, &error))
        << qPrintable(error);
    // The log's length comes from the same number of seconds as the video, so the two cover the
    // same span and the stop time of 70 s lies within it.
    ASSERT_TRUE(FlightFixture::writeModel2Log(m_work.filePath("FLIGHT.LOG"), int(seconds * FlightFixture::Fps), &error))
        << qPrintable(error);
    const QString image = m_work.filePath("trackforge-1.0.3.tar");
    ASSERT_TRUE(FakeWsl::writeBackendImage(image, &error)) << qPrintable(error);
    // The version is read from the name given here, "trackforge-1.0.3", and not from the image
    // file. The import comes before the mapper is made because the engine is asked for its
    // installed version right afterwards.
    const korv::ProcessResult imported = korv::ProcessRunner::run(
        "wsl", {"--import", "trackforge-1.0.3", m_work.filePath("distro-1.0.3"), image}, 60000);
    ASSERT_EQ(imported.exitCode, 0);

    const QString vio = m_work.filePath("vio");
    auto mapper = makeMapper(vio);
    auto* engine = qobject_cast<Wsl2MaplabEngine*>(mapper->mappingEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->installedVerison(), QVersionNumber(1, 0, 3));
    QSignalSpy relayed(mapper.get(), &korv::IFlightMapper::temporaryMapGenerated);

    // An update installed while the run is under way waits for its end.
    engine->update();
    // Reached as a child of the engine, so that the test can announce an installation itself at a
    // moment of its choosing.
    auto* updates = engine->findChild<korv::DistroUpdateManager*>();
    ASSERT_NE(updates, nullptr);
    // A QPointer turns null when its object is deleted. That lets the end of the test tell a
    // deleted distribution object from one merely replaced.
    QPointer<korv::MaplabWsl2Distro> inUse = engine->distro();
    bool deferred = false;
    // Runs when tracking starts, with the old distribution in use. Version and distribution object
    // must both stay as they were; the flag starts as false, so the test also fails if this signal
    // does not come.
    QObject::connect(engine, &korv::IMappingEngine::startedTracking, [&] {
        // The new distribution is registered before it is announced, so a listing made in answer
        // to the signal already finds it.
        m_fake.addBackendDistro("trackforge-1.0.8", "exec sleep 60");
        emit updates->installed(QString(), "1.0.8");
        deferred = engine->installedVerison() == QVersionNumber(1, 0, 3) && engine->distro() == inUse;
    });

    const korv::TaskPtr task = mapper->buildMapForFlight({{"start", 10}, {"stop", 70}}, false);
    ASSERT_TRUE(task);
    QSignalSpy finished(task.data(), &korv::Task::finished);
    ASSERT_TRUE(task->start());
    // Runs the event loop for up to four minutes and counts just those signals that arrive while
    // it waits.
    ASSERT_TRUE(finished.wait(240000));
    // Read before the result is checked, so that a failed run prints the back end's log along with
    // its message.
    const QString wsl2Log = QString::fromUtf8(readAll(QDir(vio).filePath("wsl2.log")));
    EXPECT_EQ(task->info()->result(), korv::Tasks::Success)
        << qPrintable(task->info()->message()) << "\n" << qPrintable(wsl2Log);

    // The back end's records (its standard output, in "wsl2.log").
    QJsonObject request;
    // A line that is not JSON gives an empty object and drops out at the command check. If the
    // command occurred more than once, the last one would be kept.
    for (const QString& line : wsl2Log.split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line.toUtf8()).object();
        const QJsonObject parsed = record.value("parsed").toObject();
        if (parsed.value("cmd").toString() == "SingleFlightMapping")
            request = parsed.value("args").toObject();
    }
    const QString w = engine->containerWorkspaceFolder();
    // Compares the whole object, so a surplus or missing argument fails as well as a wrong value.
    // The paths start at the engine's container folder, not at the local one, and the robot type
    // travels as the number 2.
    EXPECT_EQ(request, (QJsonObject{{"flight_uuid", "flight_uuid"},
                                    {"start_time", 10},
                                    {"stop_time", 70},
                                    {"camera_folder", w + "/camera"},
                                    {"cam_file", w + "/camera0.csv"},
                                    {"imu_file", w + "/imu0.csv"},
                                    {"cam_imu_calib_file", QString()},
                                    {"vio_folder", w},
                                    {"max_tracking_failure", 20},
                                    {"optimization_round", 1},
                                    {"robot_type", 2},
                                    {"do_calibration", false}}))
        << qPrintable(wsl2Log);
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(relayed.at(0).at(0).value<QList<korv::VioMapFiles>>().size(), 2);
    EXPECT_EQ(mapper->trackingFailuresCount(), 1);
    EXPECT_FALSE(mapper->vioMapFiles().mapFolderPath().isEmpty());
    // Calls with "-d" are the launches. There must be exactly one, and it must name 1.0.3 although
    // 1.0.8 was registered while the run was going on.
    const QList<QStringList> spawns = m_fake.calls("-d");
    ASSERT_EQ(spawns.size(), 1);
    EXPECT_EQ(spawns.at(0).at(1), "trackforge-1.0.3");

    // The deferred switch happened once the run had ended.
    EXPECT_TRUE(deferred);
    EXPECT_EQ(engine->installedVerison(), QVersionNumber(1, 0, 8));
    EXPECT_EQ(engine->distro()->fullDistroName(), "trackforge-1.0.8");
    EXPECT_TRUE(inUse.isNull());
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.3"));
}

// Opens the engine's initialisation to the test.
class InitialisingEngine : public Wsl2MaplabEngine
{
public:
    using Wsl2MaplabEngine::Wsl2MaplabEngine;
    using Wsl2MaplabEngine::initialize;
};

// Calls initialize() on this thread while a second thread watches the task's steps and aborts once
// the first has succeeded. The connection is still made after the pause, but the result is false
// and the second step does not count as a success.
TEST_F(Wsl2Mapper, AnAbortDuringThePauseEndsTheInitialisationAfterTheConnection)
{
    korv::Wsl2Waits::setForTests(korv::Wsl2Waits::BackendRunningPoll, 50);
    // 1500 ms is long against the 5 ms between two looks of the aborting thread, so the abort
    // falls within the pause. The fixture's TearDown() restores the defaults.
    korv::Wsl2Waits::setForTests(korv::Wsl2Waits::MapcomPause, 1500);
    QString error;
    const QString image = m_work.filePath("trackforge-1.0.3.tar");
    ASSERT_TRUE(FakeWsl::writeBackendImage(image, &error)) << qPrintable(error);
    ASSERT_EQ(korv::ProcessRunner::run("wsl", {"--import", "trackforge-1.0.3", m_work.filePath("d"), image}).exitCode,
              0);
    const QString vio = m_work.filePath("vio");
    InitialisingEngine engine(&m_network, false);
    // Needed before initialize(): it hands over the folder in which wsl2.log is found below. The
    // flight log named here does not exist, and the call is still expected to succeed.
    ASSERT_TRUE(engine.mapFlight({}, "/nonexistent/flight.LOG", QDir(vio), "f", "d", korv::DroneSpecType::Tarvo2,
                                 korv::Time(0, korv::sec, true), korv::Time(0, korv::sec, true), 20, 1, false, false,
                                 true, false));

    // Aborts as soon as the back end runs, that is during the pause.
    const korv::TaskInfoPtr info(new korv::TaskInfo);
    info->start();
    // Ends the second thread if initialize() returns without the first step having succeeded;
    // join() would otherwise wait forever. It is atomic because one thread writes it while the
    // other reads it.
    std::atomic<bool> done{false};
    std::thread aborter([&] {
        while (!done) {
            const QList<korv::TaskInfoPtr> steps = info->subTasks();
            if (!steps.isEmpty() && steps.first()->isSuccess()) {
                info->abort();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const bool initialised = engine.initialize(info);
    done = true;
    // Must be reached on every path once the thread exists: the thread refers to locals of this
    // test, and destroying a std::thread that was not joined terminates the program. Hence no
    // fatal check stands before this line.
    aborter.join();

    EXPECT_FALSE(initialised);
    EXPECT_TRUE(info->isAbortRequested());
    const QList<korv::TaskInfoPtr> steps = info->subTasks();
    // Exactly two steps: after the abort the initialisation does not add a further one.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(0)->title(), "Start mapping engine");
    EXPECT_EQ(steps.at(1)->title(), "Start mapping communication");
    EXPECT_TRUE(steps.at(0)->isSuccess());
    // The connection was made (the back end answered the version request),
    // and nothing was said about it.
    EXPECT_FALSE(steps.at(1)->isSuccess());
    EXPECT_TRUE(steps.at(1)->message().isEmpty());
    EXPECT_TRUE(readAll(QDir(vio).filePath("wsl2.log")).contains("GetVersions"));
}

} // namespace
