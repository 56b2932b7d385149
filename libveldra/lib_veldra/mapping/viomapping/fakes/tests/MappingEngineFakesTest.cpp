/*
 * Checks the fake factory, flight mapper and mapping engine: their fixed answers, the course of a
 * run and the output folders the engine accepts. A run begins with buildMapForFlight, which gives
 * a task made by the mapper's engine; starting it emits trackingComplete at once, the mapper
 * relays the maps as temporaryMapGenerated, and the task finishes later from the event loop. For
 * that reason signal spies are set up before the start, and events are processed only after the
 * checks on what start() itself did. setUnavailable and setFailUpdate are static and act on later
 * engines too, so the tests that use them put them back.
 */
#include <viomappingfakes/TestFlightMapper.h>
#include <viomappingfakes/TestFlightMapperFactory.h>
#include <viomappingfakes/TestMappingEngine.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using korv::IFlightMapper;
using korv::TaskPtr;
using korv::TestFlightMapper;
using korv::TestFlightMapperFactory;
using korv::TestMappingEngine;
using korv::VioMapFiles;

namespace {

// Processes events until the task has finished or 5 seconds have passed. Finished says nothing
// about success, so callers check the result themselves.
bool waitFinished(const TaskPtr& task)
{
    QDeadlineTimer deadline(5000);
    while (task->info()->state() != korv::Tasks::Finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return task->info()->state() == korv::Tasks::Finished;
}

TEST(TestFlightMapperFactory, AlwaysReadyEnvironment)
{
    TestFlightMapperFactory factory;
    // Shows that the setup call below announces no change of state, as the environment is Ready
    // from the start.
    QSignalSpy stateChanged(&factory, &korv::IFlightMapperFactory::notifyMappingEnvStateChanged);
    EXPECT_FALSE(factory.automaticEnvironmentSetupAvailable());
    EXPECT_EQ(factory.environmentMappingState(), korv::EnvForMapping::Ready);
    EXPECT_TRUE(factory.setupEnvironmentForMapping());
    EXPECT_TRUE(stateChanged.isEmpty());
    EXPECT_EQ(factory.mappingBackendId(), QStringLiteral("backend_test"));
    EXPECT_TRUE(factory.mappingBackendReady());

    QObject owner;
    std::unique_ptr<IFlightMapper> mapper(factory.createFlightMapper(
        nullptr, {QStringLiteral("a.MOV")}, QStringLiteral("f.LOG"), QDir(QStringLiteral("/tmp/vio")),
        korv::DroneSpecType::Type(1), true, &owner));
    ASSERT_NE(qobject_cast<TestFlightMapper*>(mapper.get()), nullptr);
    EXPECT_EQ(mapper->parent(), &owner);
    EXPECT_EQ(mapper->videoFiles(), QStringList{QStringLiteral("a.MOV")});
    EXPECT_EQ(mapper->logFile(), QStringLiteral("f.LOG"));
    EXPECT_EQ(mapper->vioFolder(), QDir(QStringLiteral("/tmp/vio")));
    EXPECT_EQ(mapper->robotType(), korv::DroneSpecType::Type(1));
    // The mapper has been held both by its parent and by the unique_ptr; taking the parent away
    // leaves the unique_ptr as its one owner.
    mapper->setParent(nullptr);
}

TEST(TestFlightMapper, MappingRunReportsOneMapWhenStartedThenSucceeds)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    TestFlightMapper mapper({}, QString(), QDir(work.filePath(QStringLiteral("vio"))), korv::DroneSpecType::Type(1),
                            nullptr);
    // The engine is a child of the mapper and is deleted with it, so this pointer must not be
    // deleted here.
    auto* engine = qobject_cast<TestMappingEngine*>(mapper.mappingEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->parent(), &mapper);
    QSignalSpy tracking(engine, &korv::IMappingEngine::trackingComplete);
    QSignalSpy temporary(&mapper, &IFlightMapper::temporaryMapGenerated);

    const TaskPtr task = mapper.buildMapForFlight({}, false);
    ASSERT_TRUE(task);
    // Gives a task that started itself a chance to show it before the checks that nothing has
    // happened.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tracking.isEmpty()) << "nothing happens until the task is started";
    EXPECT_NE(task->info()->state(), korv::Tasks::Finished);

    ASSERT_TRUE(task->start());
    // No events are processed between start() and this check, so the signal has to come from
    // within the call.
    ASSERT_EQ(tracking.size(), 1) << "within the start";
    EXPECT_EQ(tracking.at(0).at(0).value<ushort>(), 0);
    const auto maps = tracking.at(0).at(1).value<QList<VioMapFiles>>();
    ASSERT_EQ(maps.size(), 1);
    // The reported paths are relative and start with vio, the last part of the output folder; the
    // temporary directory is not in them.
    EXPECT_EQ(maps.at(0).pointCloudPath(), QStringLiteral("vio/pointcloud.pcd"));
    EXPECT_EQ(maps.at(0).trajPath(), QStringLiteral("vio/trajectory.traj"));
    EXPECT_EQ(maps.at(0).mapFolderPath(), QStringLiteral("vio"));
    ASSERT_EQ(temporary.size(), 1);
    const auto relayed = temporary.at(0).at(0).value<QList<VioMapFiles>>();
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_EQ(relayed.at(0).trajPath(), maps.at(0).trajPath());
    EXPECT_NE(task->info()->state(), korv::Tasks::Finished) << "the outcome comes one turn later";

    ASSERT_TRUE(waitFinished(task));
    EXPECT_EQ(task->info()->result(), korv::Tasks::Success);
    // The maps are handed over through the signals alone: even after a successful run, the files
    // given by mapper and engine stay empty.
    for (const VioMapFiles& files : {mapper.vioMapFiles(), engine->vioMapFiles()}) {
        EXPECT_TRUE(files.pointCloudPath().isEmpty());
        EXPECT_TRUE(files.trajPath().isEmpty());
        EXPECT_TRUE(files.mapFolderPath().isEmpty());
    }
}

TEST(TestMappingEngine, FixedAnswers)
{
    TestMappingEngine engine(nullptr);
    // The marker text shows that a successful check leaves the caller's string as it was.
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(engine.checkAvailability(error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_EQ(engine.backendRuntime(), QStringLiteral("not_set"));

    TestMappingEngine::setUnavailable(QStringLiteral("no back end"));
    EXPECT_FALSE(engine.checkAvailability(error));
    EXPECT_EQ(error, QStringLiteral("no back end"));
    // The switch is static and outlives this engine; left set, it would make later availability
    // checks fail.
    TestMappingEngine::setUnavailable(QString());
    EXPECT_TRUE(engine.checkAvailability(error));
}

// New, empty and marked folders are taken; a folder holding entries but no
// run marker is refused with a text naming it, and nothing is touched.
TEST(TestMappingEngine, FolderRule)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QDir root(work.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("empty")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("marked")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("foreign")));
    // The marked folder also holds a file from an earlier run, so the test can see that accepting
    // the folder does not clear it.
    for (const char* file : {"marked/.mapping-run", "marked/imu0.csv", "foreign/notes.txt"}) {
        QFile f(root.filePath(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char* folder;
        bool accepted;
    };
    for (const Case& c : {Case{"new", true}, Case{"empty", true}, Case{"marked", true}, Case{"foreign", false}}) {
        // A new engine for each case keeps the refusal text of one folder from showing up in the
        // next.
        TestMappingEngine engine(nullptr);
        const QDir folder(root.filePath(QLatin1String(c.folder)));
        // The task is never started, so the checks after the loop cover the call alone: it neither
        // creates the new folder nor removes files.
        const TaskPtr task = engine.mapFlight({}, QString(), folder, {}, {}, korv::DroneSpecType::Tarvo2, {}, {}, 20,
                                              1, false, false, true, true);
        // A refused folder gives a null task and a refusal text; an accepted one gives a task and
        // no text.
        EXPECT_EQ(bool(task), c.accepted) << c.folder;
        EXPECT_EQ(engine.refusal().isEmpty(), c.accepted) << c.folder;
        if (!c.accepted) {
            EXPECT_TRUE(engine.refusal().endsWith(folder.path())) << qPrintable(engine.refusal());
        }
    }
    EXPECT_FALSE(root.exists(QStringLiteral("new")));
    EXPECT_TRUE(root.exists(QStringLiteral("marked/imu0.csv")));
    EXPECT_TRUE(root.exists(QStringLiteral("foreign/notes.txt")));
}

struct UpdateCase
{
    // Becomes part of the test name, where gtest allows no spaces or punctuation such as hyphens.
    const char* name;
    bool failAtCall;
    bool failWhenDue; // switched after update returned, before the loop runs
    korv::Tasks::Result result;
};

class UpdateSwitch : public ::testing::TestWithParam<UpdateCase>
{
protected:
    // Runs after a failed assertion too, so the static switch never stays on for the next test.
    void TearDown() override { TestMappingEngine::setFailUpdate(false); }
};

TEST_P(UpdateSwitch, ReadWhenTheTaskFinishes)
{
    const UpdateCase& c = GetParam();
    TestMappingEngine engine(nullptr);
    QSignalSpy updateStarted(&engine, &korv::IMappingEngine::updateEngineStarted);
    TestMappingEngine::setFailUpdate(c.failAtCall);
    const TaskPtr task = engine.update();
    // Set after update() has returned but before any event runs. In switchedOffInTime the switch
    // goes from true to false here and the task succeeds, so its value at the time of the call
    // does not count.
    TestMappingEngine::setFailUpdate(c.failWhenDue);
    EXPECT_NE(task->info()->state(), korv::Tasks::Finished);
    ASSERT_TRUE(waitFinished(task)) << "finishes without being started";
    EXPECT_EQ(task->info()->result(), c.result);
    EXPECT_TRUE(updateStarted.isEmpty());
}

// The two middle cases, where the flags differ, show when the switch is read; the outer two would
// give the same result either way.
INSTANTIATE_TEST_SUITE_P(
    TestMappingEngine, UpdateSwitch,
    ::testing::Values(UpdateCase{"succeeds", false, false, korv::Tasks::Success},
                      UpdateCase{"switchedOnInTime", false, true, korv::Tasks::Failure},
                      UpdateCase{"switchedOffInTime", true, false, korv::Tasks::Success},
                      UpdateCase{"fails", true, true, korv::Tasks::Failure}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

TEST(TestMappingEngine, ServoHelpersAreTheEngineOwn)
{
    // Each public wrapper is compared with the IMappingEngine function of the matching name, given
    // the same empty or null input. Only the returned values are compared, not what the lists hold
    // afterwards.
    TestMappingEngine engine(nullptr);
    QList<korv::MaskedFrame> frames;
    EXPECT_EQ(engine.publicRetrieveServoAnglesAtFramesTime({}, {}, frames),
              korv::IMappingEngine::retrieveServoAnglesAtFramesTime({}, {}, frames));
    EXPECT_EQ(engine.publicGetClosestServoIndexAtTime(korv::Time(1.0, korv::sec, true), {}, 0),
              korv::IMappingEngine::getClosestServoIndexAtTime(korv::Time(1.0, korv::sec, true), {}, 0));
    QList<korv::MaskedFrame> samples;
    EXPECT_EQ(engine.publicExtractServoAngle(nullptr, 0, 10, samples),
              korv::IMappingEngine::extractServoAngle(nullptr, 0, 10, samples));
}

} // namespace
