/*
 * Runs PythonMaplabEngine from a flight's log and video to the finished map, and checks the
 * signals, the task tree, the request sent and the files left on disk. The fixture gives each test
 * private folders and a short retry delay; mapFlight prepares a run and runToEnd starts it and
 * keeps the event loop going until it ends. An engine accepts one run, so a test that maps twice
 * creates two engines. Later tests call the engine's handlers and set its members directly, to
 * reach single steps without a whole run. The flight's files are generated once and shared, so
 * tests that need a changed or renamed log work on a copy.
 */
#include "PythonMaplabEngine.h"

#include <fulldisk/FullDisk.h>
#include <mappingfixtures/FlightFixture.h>
#include <tasks/Task.h>
#include <veldratest/LogCapture.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace korv;
using korv::testing::FlightFixture;
using Backend = korv::testing::MaplabBackend;

namespace {

// One short flight for every run of this file: 4 s of video, the model-2 log
// and the packet log of the same flight.
struct Flight
{
    // The flight is made on the first call and kept until the program ends, so the video is
    // encoded once for all tests. Nothing here reports a failed creation; callers have to look at
    // `error`.
    static Flight& get()
    {
        static Flight flight;
        return flight;
    }
    QString video() const { return dir.filePath(QStringLiteral("video.mov")); }
    QString model2Log() const { return dir.filePath(QStringLiteral("flight.log")); }
    QString packetLog() const { return dir.filePath(QStringLiteral("flight.KVN")); }
    // Logs that record on for 2 s after the video ended.
    QString model2LogPastVideo() const { return dir.filePath(QStringLiteral("past-video.log")); }
    QString packetLogPastVideo() const { return dir.filePath(QStringLiteral("past-video.kvn")); }

    QTemporaryDir dir;
    // Empty when all files were made. SetUp checks it, so a failed creation stops each test with
    // the reason instead of with a confusing mapping error.
    QString error;

private:
    Flight()
    {
        // The logs are sized in video frames: four seconds' worth, to match the length of the
        // video.
        const int frames = 4 * FlightFixture::Fps;
        if (!FlightFixture::makeVideo(video(), FlightFixture::VideoKind::LongGop, 4, 640, 360, &error))
            return;
        // Six seconds of records against four seconds of video. The chain below stops at the first
        // file that cannot be written, so `error` is not overwritten by a later step.
        const int pastVideo = frames + 2 * FlightFixture::Fps;
        (void)(FlightFixture::writeModel2Log(model2Log(), frames, &error)
               && FlightFixture::writePacketLog(packetLog(), frames, &error)
               && FlightFixture::writeModel2Log(model2LogPastVideo(), pastVideo, &error)
               && FlightFixture::writePacketLog(packetLogPastVideo(), pastVideo, &error));
    }
};

// A file that cannot be opened and an empty file both give an empty string. Tests for which the
// difference matters check that the file exists or that the text is not empty.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The entries a VIO folder's marker lists, header left out.
QStringList markerEntries(const QString& folder)
{
    // The lines keep the order they have in the marker, so the comparisons made with this list
    // also check that order.
    QStringList lines = readAll(QDir(folder).filePath(IMaplabEngine::vioFolderMarkerName())).split(QLatin1Char('\n'));
    // A null QString equals an empty one, so this drops the piece that split() leaves after the
    // last line feed.
    lines.removeAll(QString());
    // Only a leading line that starts with # counts as the header. Any later line is returned as
    // an entry, whatever it looks like.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1Char('#')))
        lines.removeFirst();
    return lines;
}

QString mapText(const VioMapFiles& map)
{
    // Passing all three paths to one arg() call replaces the markers in a single pass, so a path
    // that happens to contain %2 is left as it is.
    return QStringLiteral("{pc=%1 traj=%2 map=%3}").arg(map.pointCloudPath(), map.trajPath(), map.mapFolderPath());
}

// The engine's signals as lines of text, in order.
struct EngineEvents
{
    // The lambdas keep this object's address, so it must not be copied or moved while the engine
    // can emit. With the engine as context object they run on the engine's thread, which lets them
    // append to the list without a lock.
    explicit EngineEvents(IMappingEngine& engine)
    {
        QObject::connect(&engine, &IMappingEngine::startedTracking, &engine, [this] { lines.append(QStringLiteral("startedTracking")); });
        // Times are converted to seconds before they are written, so 3.5 s appears as "3.5"
        // whatever unit the Time was made with.
        QObject::connect(&engine, &IMappingEngine::trackingFailure, &engine, [this](ushort n, const Time& t) {
            lines.append(QStringLiteral("trackingFailure(%1,%2)").arg(n).arg(t.value(sec)));
        });
        QObject::connect(&engine, &IMappingEngine::trackingComplete, &engine, [this](ushort n, const QList<VioMapFiles>& maps) {
            lines.append(QStringLiteral("trackingComplete(%1,%2 maps)").arg(n).arg(maps.size()));
        });
        QObject::connect(&engine, &IMappingEngine::startedOpti, &engine, [this] { lines.append(QStringLiteral("startedOpti")); });
        QObject::connect(&engine, &IMappingEngine::optiUpdate, &engine, [this](const VioMapFiles& map) {
            lines.append(QStringLiteral("optiUpdate(%1)").arg(mapText(map)));
        });
        QObject::connect(&engine, &IMappingEngine::singleFlightMappingResults, &engine, [this](double q, const VioMapFiles& map) {
            lines.append(QStringLiteral("singleFlightMappingResults(%1,%2)").arg(q).arg(mapText(map)));
        });
        QObject::connect(&engine, &IMappingEngine::processingError, &engine, [this](MappingError type, const QString& text) {
            lines.append(QStringLiteral("processingError(%1,%2)").arg(int(type)).arg(text));
        });
    }
    // One list for all signals, so that a comparison checks their order and number as well as
    // their arguments.
    QStringList lines;
};

// The final map as the back end reports it, with paths relative to the VIO folder. It is the
// expected result wherever a run succeeds with the normal scenario.
const QString s_finalMap = QStringLiteral("{pc=opti_map_1/pointcloud.ply traj=opti_map_1/trajectory.csv map=opti_map_1}");

// Each test gets its own application data folder (for the calibrations).
class MaplabEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Flight::get().error.isEmpty()) << qPrintable(Flight::get().error);
        // qgetenv returns a null array for a variable that is not set. TearDown uses this to tell
        // an unset variable from an empty one.
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        // On Linux, QStandardPaths takes the data folder from this variable. Redirecting it keeps
        // the calibrations of the user who runs the tests out of reach, and those of one test out
        // of the next.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        MaplabCom::setRetryDelayForTesting(100);
    }
    void TearDown() override
    {
        // The delay and the environment belong to the whole process, so both are put back even
        // when the test body ended early at a fatal assertion.
        MaplabCom::setRetryDelayForTesting(0);
        if (m_previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    // The settings of one run, with defaults for an ordinary flight that is not a calibration
    // flight. A test changes just the fields it is about.
    struct Run
    {
        QString logFile = Flight::get().model2Log();
        QString droneId = QStringLiteral("drone-7");
        DroneSpecType::Type robotType = DroneSpecType::Tarvo2;
        bool calibrationFlight = false;
        bool useCalibration = true;
        bool overwrite = true;
        bool cleanUp = false;
        // Seconds 1 to 3 lie well inside the four-second video, so a default run needs no frame
        // near either end of it.
        Time start = Time(1, sec, true);
        Time stop = Time(3, sec, true);
    };

    // Prepares a run without starting it. The VIO folder is already created and marked when this
    // returns, and a null pointer means that the engine refused. The constants 5 and 3 return in
    // the request as max_tracking_failure and optimization_round.
    TaskPtr mapFlight(PythonMaplabEngine& engine, const QDir& vio, const Run& run)
    {
        return engine.mapFlight({Flight::get().video()}, run.logFile, vio, QStringLiteral("flight-1"), run.droneId,
                                run.robotType, run.start, run.stop, 5, 3, run.calibrationFlight, run.useCalibration,
                                run.overwrite, run.cleanUp);
    }

    // Starts the main task and waits for its end.
    static bool runToEnd(const TaskPtr& task, int timeoutMs = 120000)
    {
        // The wait runs the event loop, through which the engine gets its server messages. True
        // means only that the task ended, also when it failed or was aborted, so callers check the
        // result themselves.
        QSignalSpy finished(task.data(), &Task::finished);
        if (!task->start())
            return false;
        return finished.wait(timeoutMs);
    }

    // The whole flight, its inputs removed at the end.
    static Run wholeFlightCleanedUp()
    {
        Run run;
        run.cleanUp = true;
        // Start and stop both at 0 select the whole flight, which makes the frame extraction
        // longer than with the default two seconds.
        run.start = Time(0, sec, true);
        run.stop = Time(0, sec, true);
        return run;
    }

    // Each step wrote its result into the run's front-end log.
    static void expectResultsLogged(const QDir& vio, const QStringList& steps)
    {
        // Looks for the line without its outcome, because a step stopped by a failing run may end
        // in different ways depending on how far it had got.
        const QString log = readAll(vio.filePath(QStringLiteral("frontend.log")));
        for (const QString& step : steps)
            EXPECT_TRUE(log.contains(QStringLiteral("Task ") + step + QStringLiteral(" has sent result: ")))
                << qPrintable(step) << "\n"
                << qPrintable(log);
    }

    static QJsonObject requestArgs(Backend& backend)
    {
        // Returns the arguments of the first mapping request. When none was sent the object is
        // empty, so the caller's comparisons fail instead of reading past the messages.
        for (const QJsonObject& message : backend.messages()) {
            const QJsonObject parsed = message.value(QStringLiteral("parsed")).toObject();
            if (parsed.value(QStringLiteral("cmd")).toString() == QStringLiteral("SingleFlightMapping"))
                return parsed.value(QStringLiteral("args")).toObject();
        }
        return {};
    }

    // googletest builds a new fixture object for each test, so both temporary folders start empty
    // and are deleted with it.
    QTemporaryDir m_dataHome;
    QTemporaryDir m_work;
    QByteArray m_previousDataHome;
};

} // namespace

TEST_F(MaplabEngine, CalibrationFlightFromTheModel2Log)
{
    PythonMaplabEngine engine;
    EngineEvents events(engine);
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    Run run;
    run.calibrationFlight = true;
    const TaskPtr task = mapFlight(engine, vio, run);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->info()->resources(), 5);
    ASSERT_TRUE(runToEnd(task));
    EXPECT_EQ(task->info()->result(), Tasks::Success) << qPrintable(task->info()->message());

    // The list is compared as a whole, so an extra or repeated signal fails too. The run goes on
    // after the tracking failure at 3.5 s: such a message is passed on and does not end the
    // mapping.
    EXPECT_EQ(events.lines, (QStringList{
                                QStringLiteral("startedTracking"),
                                QStringLiteral("trackingFailure(1,3.5)"),
                                QStringLiteral("trackingComplete(1,2 maps)"),
                                QStringLiteral("startedOpti"),
                                QStringLiteral("optiUpdate(%1)").arg(s_finalMap),
                                QStringLiteral("singleFlightMappingResults(0.87,%1)").arg(s_finalMap),
                            }));
    EXPECT_EQ(mapText(engine.vioMapFiles()), s_finalMap);

    // The tree: four steps with their identifiers, titles and weights.
    const QList<TaskInfoPtr> steps = task->info()->subTasks();
    ASSERT_EQ(steps.size(), 4);
    const QStringList ids{QStringLiteral("maplab_initialization"), QStringLiteral("maplab_extraction"),
                          QStringLiteral("maplab_visual_tracking"), QStringLiteral("maplab_optimization")};
    const QStringList titles{QStringLiteral("VIO engine initialization"), QStringLiteral("IMU data extraction"),
                             QStringLiteral("Visual tracking"), QStringLiteral("Map optimization")};
    // Weights are shares of their sum. Of 102 in total, the two preparing steps hold 1 each, while
    // tracking and optimization hold 50 each.
    const QList<double> weights{1, 1, 50, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i]->id(), ids[i]);
        EXPECT_EQ(steps[i]->title(), titles[i]);
        EXPECT_EQ(steps[i]->weight(), weights[i]);
        EXPECT_EQ(steps[i]->result(), Tasks::Success) << i;
    }

    // The request as the server read it, written as Python would write it.
    Backend& backend = *engine.backend();
    const QList<QJsonObject> received = backend.messages();
    // The version question and the mapping request. A run that succeeds sends no abort.
    ASSERT_EQ(received.size(), 2);
    for (const QJsonObject& message : received)
        EXPECT_EQ(message.value(QStringLiteral("text")).toString(), message.value(QStringLiteral("canonical")).toString());
    // The workspace name is not known beforehand, so its form is checked first and its value is
    // then used to build the expected paths.
    const QString w = engine.containerWorkspaceFolder();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/workspace_[0-9a-f]{32}$")).match(w).hasMatch()) << qPrintable(w);
    const QJsonObject args = requestArgs(backend);
    // Comparing whole objects also catches a key too many or too few. The calibration path is
    // empty because nothing is stored for drone-7 in the fresh data folder, and Tarvo2 travels as
    // the number 2.
    EXPECT_EQ(args, (QJsonObject{
                        {QStringLiteral("flight_uuid"), QStringLiteral("flight-1")},
                        {QStringLiteral("start_time"), 1},
                        {QStringLiteral("stop_time"), 3},
                        {QStringLiteral("camera_folder"), w + QStringLiteral("/camera")},
                        {QStringLiteral("cam_file"), w + QStringLiteral("/camera0.csv")},
                        {QStringLiteral("imu_file"), w + QStringLiteral("/imu0.csv")},
                        {QStringLiteral("cam_imu_calib_file"), QString()},
                        {QStringLiteral("vio_folder"), w},
                        {QStringLiteral("max_tracking_failure"), 5},
                        {QStringLiteral("optimization_round"), 3},
                        {QStringLiteral("robot_type"), 2},
                        {QStringLiteral("do_calibration"), true},
                    }));
    // Starts as false so that the check also fails when the back end wrote no "inputs" record at
    // all.
    bool inputsOk = false;
    for (const QJsonObject& record : backend.records(0)) {
        if (record.value(QStringLiteral("event")).toString() == QStringLiteral("inputs"))
            inputsOk = record.value(QStringLiteral("ok")).toBool();
    }
    EXPECT_TRUE(inputsOk) << "the back end found the frames and a sound imu0.csv";

    // The front-end log.
    const QStringList log = readAll(vio.filePath(QStringLiteral("frontend.log"))).split(QLatin1Char('\n'));
    // On a list of lines, contains() compares whole lines, so a value with anything after it does
    // not match.
    for (const QString& line : {QStringLiteral("VIO engine frontend version: 1.0.0"),
                                QStringLiteral("VIO engine compat version: 1.0"), QStringLiteral("Mapcom version: 1.0.0"),
                                QStringLiteral("Flight id: flight-1"), QStringLiteral("Start vio time: 1"),
                                QStringLiteral("Stop vio time: 3"),
                                QStringLiteral("Camera calibration file: using common calibration file"),
                                QStringLiteral("Robot type: Tarvo2"), QStringLiteral("Calibration flight: True"),
                                QString(56, QLatin1Char('-')),
                                QStringLiteral("Task VIO engine initialization has sent result: Success"),
                                QStringLiteral("Task IMU data extraction has sent result: Success"),
                                QStringLiteral("Task Map optimization has sent result: Success")})
        EXPECT_TRUE(log.contains(line)) << qPrintable(line);

    // The new calibration is the drone's from now on; without the clean-up
    // flag the extracted inputs stay.
    const QString stored = QDir(IMaplabEngine::cameraCalibrationFolder()).filePath(QStringLiteral("drone-7.yaml"));
    // Checked before the comparison below, which two unreadable files would pass as two equal
    // empty strings.
    EXPECT_FALSE(readAll(stored).isEmpty());
    EXPECT_EQ(readAll(stored), readAll(vio.filePath(IMaplabEngine::newCalibrationPath())));
    EXPECT_TRUE(QFileInfo(vio.filePath(QStringLiteral("camera"))).isDir());
    EXPECT_TRUE(QFileInfo(vio.filePath(QStringLiteral("imu0.csv"))).isFile());

    // The engine serves one run.
    veldratest::LogCapture capture;
    // The finished run still occupies the engine. The refusal comes back as a null task together
    // with a warning, and the task that ended is not disturbed.
    EXPECT_FALSE(mapFlight(engine, QDir(m_work.filePath(QStringLiteral("vio2"))), run));
    EXPECT_EQ(capture.find(QtWarningMsg, QStringLiteral("[Maplab enigine warning] Map flight request while a mapping is "
                                                        "already running.\n                         Ignoring the second "
                                                        "mapping request."))
                  .size(),
              1);
}

TEST_F(MaplabEngine, PacketLogRunWithStoredCalibrationAndCleanUp)
{
    const QDir calibrations(IMaplabEngine::cameraCalibrationFolder());
    // Making "." creates the folder itself. It does not exist yet, because SetUp has just pointed
    // the data location to an empty place.
    ASSERT_TRUE(calibrations.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(writeFile(calibrations.filePath(QStringLiteral("drone-9.yaml")), "stored: 9\n"));

    PythonMaplabEngine engine;
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    Run run;
    run.logFile = Flight::get().packetLog();
    run.droneId = QStringLiteral("drone-9");
    run.robotType = DroneSpecType::Tarvo3;
    run.cleanUp = true;
    const TaskPtr task = mapFlight(engine, vio, run);
    ASSERT_TRUE(task);
    ASSERT_TRUE(runToEnd(task));
    EXPECT_EQ(task->info()->result(), Tasks::Success) << qPrintable(task->info()->message());
    EXPECT_EQ(mapText(engine.vioMapFiles()), s_finalMap);

    const QJsonObject args = requestArgs(*engine.backend());
    // The stored calibration is copied into the VIO folder, which the server sees as its
    // workspace. The request therefore names the copy by its path there and not the original in
    // the data folder.
    EXPECT_EQ(args.value(QStringLiteral("cam_imu_calib_file")).toString(),
              engine.containerWorkspaceFolder() + QStringLiteral("/drone-9.yaml"));
    EXPECT_EQ(args.value(QStringLiteral("robot_type")).toInt(), 3);
    EXPECT_FALSE(args.value(QStringLiteral("do_calibration")).toBool());
    EXPECT_EQ(readAll(vio.filePath(QStringLiteral("drone-9.yaml"))), QStringLiteral("stored: 9\n"));
    const QString log = readAll(vio.filePath(QStringLiteral("frontend.log")));
    // The line feeds on both sides make this a match of the whole line inside one long string.
    EXPECT_TRUE(log.contains(QStringLiteral("\nCamera calibration file: drone-9.yaml\n"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("\nCalibration flight: False\n")));

    // Cleaned up: the frames and the inertial file are gone, the rest stays.
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("camera"))));
    // Clean-up takes the two large inputs only. The frame list, the log and the map remain, as the
    // next checks show.
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("imu0.csv"))));
    EXPECT_TRUE(QFileInfo(vio.filePath(QStringLiteral("camera0.csv"))).isFile());
    EXPECT_TRUE(QFileInfo(vio.filePath(QStringLiteral("frontend.log"))).isFile());
    EXPECT_TRUE(QFileInfo(vio.filePath(QStringLiteral("opti_map_1/trajectory.csv"))).isFile());
    // Not a calibration flight: the stored calibration is untouched.
    EXPECT_EQ(readAll(calibrations.filePath(QStringLiteral("drone-9.yaml"))), QStringLiteral("stored: 9\n"));
}

// A log records on after the camera stopped: the run maps every frame the
// video holds, and camera0.csv names exactly the frames that have an image.
TEST_F(MaplabEngine, ALogThatRunsPastItsVideoMapsToTheEnd)
{
    // Both kinds of log are tried, because each has its own reader and each could pass on records
    // for which there is no picture.
    for (const QString& logFile : {Flight::get().model2LogPastVideo(), Flight::get().packetLogPastVideo()}) {
        SCOPED_TRACE(qPrintable(QFileInfo(logFile).fileName()));
        PythonMaplabEngine engine;
        // The folder is named after the log, so the second pass does not start in the folder of
        // the first.
        const QDir vio(m_work.filePath(QFileInfo(logFile).fileName() + QStringLiteral(".vio")));
        Run run;
        run.logFile = logFile;
        run.start = Time(0, sec, true); // the whole flight
        run.stop = Time(0, sec, true);
        const TaskPtr task = mapFlight(engine, vio, run);
        ASSERT_TRUE(task);
        ASSERT_TRUE(runToEnd(task));
        EXPECT_EQ(task->info()->result(), Tasks::Success) << qPrintable(task->info()->message());

        QStringList images = QDir(vio.filePath(QStringLiteral("camera"))).entryList(QDir::Files);
        images.sort();
        QStringList listed;
        // The image name is the first comma-separated field of a line. The empty piece after the
        // last line feed is skipped.
        for (const QString& line : readAll(vio.filePath(QStringLiteral("camera0.csv"))).split(QLatin1Char('\n'))) {
            if (!line.isEmpty())
                listed.append(line.section(QLatin1Char(','), 0, 0));
        }
        listed.sort();
        // Both lists are sorted, so this compares names and number but not order. The log holds
        // two seconds of further records, and one of those in camera0.csv would appear here as a
        // name without an image.
        EXPECT_EQ(listed, images);
        EXPECT_EQ(images.size(), 4 * FlightFixture::Fps) << "every frame of the 4 s video";
        bool inputsOk = false;
        for (const QJsonObject& record : engine.backend()->records(0)) {
            if (record.value(QStringLiteral("event")).toString() == QStringLiteral("inputs"))
                inputsOk = record.value(QStringLiteral("ok")).toBool();
        }
        EXPECT_TRUE(inputsOk) << "the back end found every image camera0.csv names";
    }
}

// The application core deletes the mapper (and with it the engine) once the
// run's outcome is known, while the frame extraction may still be at work:
// the engine stops it, ends the run and removes its temporary inputs.
TEST_F(MaplabEngine, ABackEndFailureWithTheEngineDeletedAtTheOutcomeLeavesNoInputs)
{
    // A heap object, since deleteLater() ends in delete. The QPointer becomes null at that moment
    // and so proves that the engine is gone.
    QPointer<PythonMaplabEngine> engine = new PythonMaplabEngine(QStringLiteral("early-error"));
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    const TaskPtr task = mapFlight(*engine, vio, wholeFlightCleanedUp());
    ASSERT_TRUE(task);
    // The spy watches the task, which the local pointer keeps alive beyond the engine. An end
    // signalled from the engine's destructor is therefore still counted.
    QSignalSpy ended(task.data(), &Task::finished);
    // The back end answers at once, so the outcome usually comes while the
    // frames are still extracted; either way the end is the same.
    QObject::connect(task->info().data(), &TaskInfo::finished, engine.data(), [&] { engine->deleteLater(); });
    QSignalSpy destroyed(engine.data(), &QObject::destroyed);
    ASSERT_TRUE(task->start());
    // The wait is for the engine's destruction and not for the end of the task, because the inputs
    // are removed at the latest by then and can be checked without a race.
    ASSERT_TRUE(destroyed.wait(120000));
    ASSERT_TRUE(engine.isNull());

    // Both the server's error and the destructor can end the run, and together they must still
    // report it once.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
    EXPECT_EQ(task->info()->message(),
              QStringLiteral("[VIO Engine error] Processing failed with error type 5\nBack end stopped"));
    // The extraction may have been writing these when it was stopped, so removal has to come after
    // the workers have let go of them.
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("camera"))));
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("imu0.csv"))));
    // Every step that ran wrote its result into the front-end log.
    expectResultsLogged(vio, {QStringLiteral("VIO engine initialization"), QStringLiteral("IMU data extraction"),
                              QStringLiteral("Visual tracking"), QStringLiteral("Map optimization")});
}

// The steps' ends are already queued when the engine's deletion is delivered
// (the workers returned while this thread was busy): the engine's wait for
// them must deliver them rather than sleep with them queued.
TEST_F(MaplabEngine, AnEngineDeletedAfterItsStepsReturnedEndsTheRunAtOnce)
{
    QPointer<PythonMaplabEngine> engine = new PythonMaplabEngine(QStringLiteral("early-error"));
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    const TaskPtr task = mapFlight(*engine, vio, wholeFlightCleanedUp());
    ASSERT_TRUE(task);
    QSignalSpy ended(task.data(), &Task::finished);
    QObject::connect(task->info().data(), &TaskInfo::finished, engine.data(), [&] {
        // The order matters. The deletion is queued first, then this thread blocks until the
        // workers are done, so their end notices wait behind the deletion. The engine's destructor
        // thus starts with all of them still undelivered.
        engine->deleteLater();
        // The failed run aborted the steps: they return without this thread.
        QThreadPool::globalInstance()->waitForDone();
    });
    QEventLoop loop;
    bool timedOut = false;
    // Leaves the loop at the destruction itself, which comes after the end of the run.
    QObject::connect(engine.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    // Only bounds a failure: the deletion ends without any wait.
    QTimer::singleShot(120000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    ASSERT_TRUE(task->start());
    loop.exec();
    // Without this flag, a loop that ended by the timer would look the same as one that ended by
    // the deletion.
    EXPECT_FALSE(timedOut);
    ASSERT_TRUE(engine.isNull());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("camera"))));
    expectResultsLogged(vio, {QStringLiteral("Visual tracking"), QStringLiteral("Map optimization")});
}

// One way for a run to fail, with what the user and the listeners must get. The scenario tells the
// back end how to misbehave, and the name becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct FailureCase
{
    const char* name;
    const char* scenario;
    // The complete message, compared without tolerance. It must appear on the main task, on the
    // optimization step, in the signal and in the log.
    QString text;
    MappingError type;
};

// Adds the parameter to the normal fixture, so that these tests share its folders, its settings
// and its helpers.
class MaplabEngineFailure : public MaplabEngine, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(MaplabEngineFailure, FailsTheRunWithItsText)
{
    const FailureCase& c = GetParam();
    PythonMaplabEngine engine(QString::fromLatin1(c.scenario));
    EngineEvents events(engine);
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    Run run;
    // A calibration flight on purpose: only such a run would store a new calibration, so the check
    // that none was stored has some meaning.
    run.calibrationFlight = true;
    const TaskPtr task = mapFlight(engine, vio, run);
    ASSERT_TRUE(task);
    ASSERT_TRUE(runToEnd(task));
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
    EXPECT_EQ(task->info()->message(), c.text);
    // Index 3 is the map optimization, the step that waits for the server. value() gives a null
    // pointer for a list that is too short, which the next line turns into a clear failure.
    const TaskInfoPtr optimization = task->info()->subTasks().value(3);
    ASSERT_TRUE(optimization);
    EXPECT_EQ(optimization->result(), Tasks::Failure);
    EXPECT_EQ(optimization->message(), c.text);
    ASSERT_FALSE(events.lines.isEmpty());
    // The error must be the last signal: a listener may treat it as the end of the run and expects
    // nothing after it.
    EXPECT_EQ(events.lines.last(), QStringLiteral("processingError(%1,%2)").arg(int(c.type)).arg(c.text));
    EXPECT_EQ(events.lines.count(QStringLiteral("startedOpti")), 1);
    EXPECT_FALSE(events.lines.join(QLatin1Char('\n')).contains(QStringLiteral("singleFlightMappingResults")));
    // The engine still returns the empty default, so a caller cannot take the map of a failed run
    // for a result.
    EXPECT_EQ(mapText(engine.vioMapFiles()), mapText(VioMapFiles()));
    // No calibration is stored from a failed run.
    EXPECT_FALSE(QFileInfo::exists(QDir(IMaplabEngine::cameraCalibrationFolder()).filePath(QStringLiteral("drone-7.yaml"))));
    // The message starts on the line after "Failure" and may itself span several lines, so the log
    // is searched as one string.
    const QString log = readAll(vio.filePath(QStringLiteral("frontend.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Task Map optimization has sent result: Failure\n") + c.text)) << qPrintable(log);
}

// Only the failure that the back end reports in a proper message counts as an EngineError. An
// unreadable answer, a lost connection and a version mismatch are all a CommunicationError, each
// with its own text.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, MaplabEngineFailure,
    ::testing::Values(
        FailureCase{"ProcessingError", "processing-error",
                    QStringLiteral("[VIO Engine error] Processing failed with error type 4\nOptimization diverged"),
                    EngineError},
        FailureCase{"Malformed", "malformed",
                    QStringLiteral("[Communication error] Unable to parse server message\n"
                                   "MapComMsg received null message from server."),
                    CommunicationError},
        FailureCase{"ConnectionDropped", "drop",
                    QStringLiteral("[Communication error] Connection to the mapping engine lost."), CommunicationError},
        FailureCase{"WrongVersion", "wrong-version",
                    QStringLiteral("[Communication error] Mapping engine protocol version mismatch.\n"
                                   "Server communication protol: 1.0.\nClient communication protocol verison: 1.0.0."),
                    CommunicationError}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(MaplabEngine, AnAbortDuringOptimisationIsNoticedWithin200Ms)
{
    PythonMaplabEngine engine(QStringLiteral("slow"));
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    const TaskPtr task = mapFlight(engine, vio, Run());
    ASSERT_TRUE(task);
    QSignalSpy finished(task.data(), &Task::finished);
    QSignalSpy startedOpti(&engine, &IMappingEngine::startedOpti);
    ASSERT_TRUE(task->start());
    // Aborting any earlier would stop one of the preparing steps instead. The slow scenario keeps
    // the optimization going long enough for the abort to fall within it.
    ASSERT_TRUE(startedOpti.wait(120000));
    QElapsedTimer clock;
    clock.start();
    task->abort();
    ASSERT_TRUE(finished.wait(10000));
    // Read before the checks, so that they do not add to the measured time.
    const qint64 elapsed = clock.elapsed();
    EXPECT_LT(elapsed, 700) << "the 200 ms check, plus a loaded machine's delay";
    EXPECT_EQ(task->info()->result(), Tasks::Aborted);
    // An abort by the user is reported as such and not as a failure, on the step as well as on the
    // whole run.
    EXPECT_EQ(task->info()->subTasks().value(3)->result(), Tasks::Aborted);
}

TEST_F(MaplabEngine, VioFolderIsWipedOnlyWhenARunMadeIt)
{
    const QString marker = IMaplabEngine::vioFolderMarkerName();
    const QDir root(m_work.path());
    // The engine's refusal text goes to `refusal` (empty for an accepted run).
    auto mapInto = [this](const QString& folder, bool overwrite, const QString& logFile = Flight::get().model2Log(),
                          QString* refusal = nullptr) {
        // A new engine for each call, as each accepts one request. The task is never started, so
        // only the preparation of the folder is at work here.
        PythonMaplabEngine engine;
        Run run;
        run.overwrite = overwrite;
        run.logFile = logFile;
        const bool accepted = bool(mapFlight(engine, QDir(folder), run));
        if (refusal)
            *refusal = engine.refusal();
        return accepted;
    };
    // The entries in the order in which the marker lists them. The comparisons below depend on
    // that order.
    const QStringList prepared{QStringLiteral("camera"), QStringLiteral("camera0.csv"), QStringLiteral("frontend.log"),
                               QStringLiteral("imu0.csv")};

    // A new folder is made and marked with what the run will write; an empty
    // one is reused and marked.
    const QString made = root.filePath(QStringLiteral("made/deeper"));
    // Filled beforehand, so that finding it empty proves it was written and not merely left alone.
    QString refusal = QStringLiteral("not set");
    EXPECT_TRUE(mapInto(made, true, Flight::get().model2Log(), &refusal));
    EXPECT_TRUE(refusal.isEmpty()) << qPrintable(refusal);
    EXPECT_EQ(markerEntries(made), prepared);
    ASSERT_TRUE(root.mkpath(QStringLiteral("empty")));
    EXPECT_TRUE(mapInto(root.filePath(QStringLiteral("empty")), true));
    EXPECT_EQ(markerEntries(root.filePath(QStringLiteral("empty"))), prepared);

    // A folder of an earlier run: with the export overwritten, what the runs
    // wrote goes and what a user put there stays; otherwise all is reused.
    // Names in the marker that would leave the folder are never followed.
    ASSERT_TRUE(writeFile(QDir(made).filePath(QStringLiteral("imu0.csv")), "old"));
    // This name is not in the marker. It plays the file of a user, next to the imu0.csv that an
    // earlier run is supposed to have written.
    ASSERT_TRUE(writeFile(QDir(made).filePath(QStringLiteral("notes.csv")), "mine"));
    ASSERT_TRUE(writeFile(root.filePath(QStringLiteral("made/outside.txt")), "outside"));
    // Besides one proper entry, the list tries to lead out of the folder by a relative path, by
    // the parent folder and by an absolute path, and it names the marker itself.
    ASSERT_TRUE(writeFile(QDir(made).filePath(marker),
                          "# a header\n../outside.txt\n..\n/etc\nimu0.csv\n" + marker.toUtf8() + "\n"));
    // Without overwriting nothing is removed, so the old imu0.csv must survive this call and be
    // gone after the next one with overwriting.
    EXPECT_TRUE(mapInto(made, false));
    EXPECT_EQ(readAll(QDir(made).filePath(QStringLiteral("imu0.csv"))), QStringLiteral("old"));
    EXPECT_TRUE(mapInto(made, true));
    EXPECT_FALSE(QFileInfo::exists(QDir(made).filePath(QStringLiteral("imu0.csv"))));
    EXPECT_EQ(readAll(QDir(made).filePath(QStringLiteral("notes.csv"))), QStringLiteral("mine"));
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("made/outside.txt"))), QStringLiteral("outside"));
    // The marker is written anew for the run, so the names that led outside do not stay in it for
    // later runs.
    EXPECT_EQ(markerEntries(made), prepared);

    // Folders that refuse the run, touched in nothing. The home folder and a
    // root refuse it even when empty; the home folder is one of the test's.
    QTemporaryDir home;
    // Saved to be restored after the loop. Qt takes the home folder from this variable on Unix, so
    // the engine sees the temporary folder as the user's home.
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    ASSERT_TRUE(root.mkpath(QStringLiteral("foreign")));
    ASSERT_TRUE(writeFile(root.filePath(QStringLiteral("foreign/notes.txt")), "mine"));
    ASSERT_TRUE(root.mkpath(QStringLiteral("input/sub")));
    const QString inputLog = root.filePath(QStringLiteral("input/sub/flight.log"));
    // A copy, so that the flight shared by all tests is not at stake should the engine delete
    // something here.
    ASSERT_TRUE(QFile::copy(Flight::get().model2Log(), inputLog));
    // Both folders get a marker, so they look like folders of an earlier run. What has to stop the
    // engine is the log it is about to read, which lies in the folder or below it.
    ASSERT_TRUE(writeFile(root.filePath(QStringLiteral("input/") + marker), ""));
    ASSERT_TRUE(writeFile(root.filePath(QStringLiteral("input/sub/") + marker), ""));
    struct Refused
    {
        QString folder;
        QString logFile;
        bool homeHoldsAFile;
    };
    // The home folder comes twice, first empty and then with a marker inside. The marker file
    // stays once it is written, so the empty case must come first.
    for (const Refused& r : {Refused{root.filePath(QStringLiteral("foreign")), Flight::get().model2Log(), false},
                             Refused{root.filePath(QStringLiteral("input/sub")), inputLog, false},
                             Refused{root.filePath(QStringLiteral("input")), inputLog, false},
                             Refused{home.path(), Flight::get().model2Log(), false},
                             Refused{home.path(), Flight::get().model2Log(), true},
                             Refused{QStringLiteral("/"), Flight::get().model2Log(), false}}) {
        if (r.homeHoldsAFile) {
            ASSERT_TRUE(writeFile(QDir(home.path()).filePath(marker), ""));
        }
        // A new capture in each pass, so that the single critical message counted below belongs to
        // this folder.
        veldratest::LogCapture log;
        EXPECT_FALSE(mapInto(r.folder, true, r.logFile, &refusal)) << qPrintable(r.folder);
        const auto critical = log.find(QtCriticalMsg, QStringLiteral("[Maplab enigine error]"));
        ASSERT_EQ(critical.size(), 1) << qPrintable(r.folder);
        EXPECT_TRUE(critical.first().text.endsWith(r.folder)) << qPrintable(critical.first().text);
        // The caller gets the reason as a text for the user.
        EXPECT_TRUE(refusal.endsWith(QStringLiteral(": ") + r.folder)) << qPrintable(refusal);
    }
    qputenv("HOME", previousHome);
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("foreign/notes.txt"))), QStringLiteral("mine"));
    EXPECT_TRUE(QFileInfo::exists(inputLog));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("foreign/frontend.log"))));
    // The test wrote the marker itself, so finding nothing else, hidden entries included, shows
    // that the refused runs left the home folder as it was.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{marker});
}

TEST_F(MaplabEngine, AFileTheUserAddsToAMarkedFolderSurvivesTheNextRun)
{
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    {
        // The block destroys the first engine before the folder is inspected, so nothing of that
        // run is still open or writing.
        PythonMaplabEngine engine;
        const TaskPtr task = mapFlight(engine, vio, Run());
        ASSERT_TRUE(task);
        ASSERT_TRUE(runToEnd(task));
        ASSERT_EQ(task->info()->result(), Tasks::Success) << qPrintable(task->info()->message());
    }
    // The marker lists the back end's outputs as well.
    const QStringList firstRun = markerEntries(vio.path());
    EXPECT_TRUE(firstRun.contains(QStringLiteral("opti_map_1"))) << qPrintable(firstRun.join(QLatin1Char(',')));
    EXPECT_TRUE(firstRun.contains(QStringLiteral("camera"))) << qPrintable(firstRun.join(QLatin1Char(',')));

    ASSERT_TRUE(writeFile(vio.filePath(QStringLiteral("notes.txt")), "mine"));
    ASSERT_TRUE(vio.mkpath(QStringLiteral("mine")));
    ASSERT_TRUE(writeFile(vio.filePath(QStringLiteral("mine/sketch.txt")), "sketch"));
    // Lies inside a folder that the marker lists. Such a folder is removed with all it contains,
    // so this file goes although no run wrote it.
    ASSERT_TRUE(writeFile(vio.filePath(QStringLiteral("opti_map_1/left-over.txt")), "stale"));
    {
        PythonMaplabEngine engine;
        const TaskPtr task = mapFlight(engine, vio, Run());
        ASSERT_TRUE(task);
        ASSERT_TRUE(runToEnd(task));
        ASSERT_EQ(task->info()->result(), Tasks::Success) << qPrintable(task->info()->message());
    }
    EXPECT_EQ(readAll(vio.filePath(QStringLiteral("notes.txt"))), QStringLiteral("mine"));
    EXPECT_EQ(readAll(vio.filePath(QStringLiteral("mine/sketch.txt"))), QStringLiteral("sketch"));
    // What the first run wrote was removed before the second wrote it again.
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("opti_map_1/left-over.txt"))));
    EXPECT_TRUE(QFileInfo(vio.filePath(QStringLiteral("opti_map_1/trajectory.csv"))).isFile());
    // The user's additions are not taken into the marker, which would otherwise hand them to the
    // clean-up of a third run.
    EXPECT_EQ(markerEntries(vio.path()), firstRun);
}

TEST_F(MaplabEngine, ASecondRequestIsRefusedAlsoAfterTheFirstRunEnded)
{
    PythonMaplabEngine engine;
    const TaskPtr first = mapFlight(engine, QDir(m_work.filePath(QStringLiteral("a"))), Run());
    ASSERT_TRUE(first);
    QSignalSpy finished(first.data(), &Task::finished);
    // Ends the run from outside without starting it, which is quicker than a real mapping and
    // leaves the engine just as used up.
    first->info()->setFailed(QStringLiteral("ended by the test"));
    // The signal may have come already, during the call above. A spy's wait() reacts only to a new
    // signal, so the count has to be looked at first.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    veldratest::LogCapture log;
    EXPECT_FALSE(mapFlight(engine, QDir(m_work.filePath(QStringLiteral("b"))), Run()));
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("[Maplab enigine warning]")).size(), 1);
    EXPECT_EQ(engine.refusal(), QStringLiteral("This mapping engine has already served a mapping run."));
    // The request is turned down before the folder is touched, so a refused run leaves no empty
    // folder behind.
    EXPECT_FALSE(QFileInfo::exists(m_work.filePath(QStringLiteral("b"))));
}

TEST_F(MaplabEngine, AnUnknownStepUidFailsTheRun)
{
    PythonMaplabEngine engine;
    const TaskPtr task = mapFlight(engine, QDir(m_work.filePath(QStringLiteral("vio"))), Run());
    ASSERT_TRUE(task);
    veldratest::LogCapture log;
    // Far enough from the run's own number to belong to none of its steps. The run must then fail,
    // as a step whose end cannot be assigned would leave it waiting.
    engine.finishedTask(task->info()->uid() + 1000);
    EXPECT_EQ(log.find(QtCriticalMsg, QStringLiteral("Unknown task uid for finished task")).size(), 1);
    EXPECT_EQ(task->info()->result(), Tasks::Failure);
    EXPECT_EQ(task->info()->message(), QStringLiteral("Unknown task uid in mapping"));
}

TEST_F(MaplabEngine, TheLogIsReadWithTheReaderOfItsContent)
{
    // Which reader must have handled the file. None stands for a file that neither of them
    // accepts.
    enum class Reader { PacketLog, Model2, None };
    struct Case
    {
        QString name;
        QString source;
        Reader reader;
    };
    const Flight& flight = Flight::get();
    const QString notALog = m_work.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(notALog, "time,x\n1,2\n"));
    // Names and contents are crossed on purpose: a packet log called packet.log must go to the
    // packet-log reader, and a model-2 log called model2.kvn to the other. Neither the suffix nor
    // its case may decide.
    for (const Case& c : {Case{QStringLiteral("flight.KVN"), flight.packetLog(), Reader::PacketLog},
                          Case{QStringLiteral("flight.LOG"), flight.packetLog(), Reader::PacketLog},
                          Case{QStringLiteral("packet.log"), flight.packetLog(), Reader::PacketLog},
                          Case{QStringLiteral("flight.log"), flight.model2Log(), Reader::Model2},
                          Case{QStringLiteral("FLIGHT.LOG"), flight.model2Log(), Reader::Model2},
                          Case{QStringLiteral("model2.kvn"), flight.model2Log(), Reader::Model2},
                          Case{QStringLiteral("flight.dat"), flight.model2Log(), Reader::Model2},
                          // Neither kind: the step fails with the reading error.
                          Case{QStringLiteral("notes.LOG"), notALog, Reader::None},
                          Case{QStringLiteral("notes.kvn"), notALog, Reader::None}}) {
        QTemporaryDir dir;
        const QString log = dir.filePath(c.name);
        ASSERT_TRUE(QFile::copy(c.source, log));
        PythonMaplabEngine engine;
        // Declared before the stream, which writes into it and so must be destroyed first.
        QString text;
        QTextStream stream(&text);
        const TaskInfoPtr step = TaskInfoPtr::create();
        // The export is called outside a run, so the test creates and starts the step to which it
        // reports.
        step->start();
        const bool read = c.reader != Reader::None;
        const bool ok = engine.exportImuData(true, log, {flight.video()}, QDir(dir.filePath(QStringLiteral("vio"))),
                                             Time(1, sec, true), Time(3, sec, true), step, stream);
        EXPECT_EQ(ok, read) << qPrintable(c.name);
        // Two sub-tasks, reading and writing, are there even when reading fails. The indexes below
        // rely on this.
        ASSERT_EQ(step->subTasks().size(), 2);
        // The packet-log reader names the parsing sub-task after itself.
        EXPECT_EQ(step->subTasks()[0]->id() == QStringLiteral("load_log"), c.reader == Reader::PacketLog)
            << qPrintable(c.name);
        EXPECT_EQ(step->subTasks()[1]->title(), QStringLiteral("Writing IMU data"));
        EXPECT_EQ(step->result(), read ? Tasks::Success : Tasks::Failure) << qPrintable(c.name);
        // A log that cannot be read must leave no imu0.csv behind, not even an empty one.
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("vio/imu0.csv"))), read) << qPrintable(c.name);
        if (read) {
            // Only a model-2 log carries the camera tilt that masks the frames.
            ASSERT_FALSE(engine.m_tiltSamples.isEmpty()) << qPrintable(c.name);
            EXPECT_EQ(engine.m_tiltSamples.first().hasMaskData(), c.reader == Reader::Model2) << qPrintable(c.name);
        } else {
            EXPECT_TRUE(step->message().startsWith(
                QStringLiteral("[Mapping engine error] Error while reading the log file.\n") + log))
                << qPrintable(step->message());
        }
    }
}

TEST_F(MaplabEngine, MessagesBeforeTheOptimisationStepChangeNothing)
{
    PythonMaplabEngine engine;
    EngineEvents events(engine);
    // No run has been requested, so there is no optimization step for these messages to act on.
    // They must be dropped without a signal, a result or a crash.
    engine.onRecvProcessingError(3, QStringLiteral("early"));
    engine.onRecvParsingError(QStringLiteral("early"));
    engine.onRecvStartedOpti();
    engine.onRecvSingleFlightMappingResults(1, VioMapFiles(QStringLiteral("p"), QStringLiteral("t"), QString()));
    EXPECT_TRUE(events.lines.isEmpty());
    EXPECT_EQ(mapText(engine.vioMapFiles()), mapText(VioMapFiles()));
    // True means that no progress is left to report, which also holds when there is no step at
    // all.
    EXPECT_TRUE(engine.updateOptiProgress());
    // Searches only the engine's own children, so a timer deeper in the tree, such as one of the
    // client's, would not count.
    EXPECT_EQ(engine.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
}

TEST_F(MaplabEngine, OptimisationProgressAfterAZeroSecondTrackingIsFullAtTheFirstTick)
{
    PythonMaplabEngine engine;
    // Sets the step by hand in place of a run. No tracking message comes before the optimization,
    // so the tracking time on which progress is estimated is zero.
    engine.m_optiInfo = TaskInfoPtr::create();
    engine.m_optiInfo->start();
    QSignalSpy progress(engine.m_optiInfo.data(), &TaskInfo::progressChanged);
    engine.onRecvStartedOpti();
    ASSERT_EQ(progress.count(), 1);
    // The first report comes from the handler itself, before any tick: 1 of 100, so that the step
    // shows as begun.
    EXPECT_EQ(progress.last(), (QVariantList{quint64(1), quint64(100)}));
    auto* timer = engine.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(progress.wait(3000)); // the first tick
    // The estimate is a share of the tracking time. With zero seconds to compare against, the
    // first tick must give 100 of 100 and not divide by zero.
    EXPECT_EQ(progress.last(), (QVariantList{quint64(100), quint64(100)}));

    // The timer stops once the step has ended.
    engine.m_optiInfo->setSucceeded(QString());
    // This call finds the step ended, stops the timer and answers true.
    EXPECT_TRUE(engine.updateOptiProgress());
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MaplabEngine, ConsoleProgressWithATotalOfZeroDrawsNothing)
{
    PythonMaplabEngine engine(QStringLiteral("normal"), {}, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stdout"));
    // Text still in the buffer would otherwise end up in the file and make the first check fail.
    std::fflush(stdout);
    // Keeps a second descriptor of the real output, since freopen gives up the first.
    const int saved = dup(fileno(stdout));
    ASSERT_NE(std::freopen(path.toLocal8Bit().constData(), "w", stdout), nullptr);
    engine.showProgressMapOptimization(5, 0);
    std::fflush(stdout);
    // Read before the second call, because the file goes on collecting whatever is drawn.
    const QString nothing = readAll(path);
    engine.showProgressMapOptimization(5, 10);
    std::fflush(stdout);
    const QString drawn = readAll(path);
    // Only after the flush above, or the drawn text would go to the real output. The checks come
    // after this line, so that their messages reach the console and not the temporary file.
    dup2(saved, fileno(stdout));
    close(saved);
    EXPECT_TRUE(nothing.isEmpty()) << qPrintable(nothing);
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("[VIO engine - Map optimization] "))) << qPrintable(drawn);
}

TEST_F(MaplabEngine, ParameterLinesOfTheFrontEndLog)
{
    PythonMaplabEngine engine;
    QTemporaryDir dir;
    // A setting of the whole application, read when the parameters are logged. It is cleared again
    // below so that later tests do not see it.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.1"));
    engine.initLogging(QDir(dir.path()));
    // The stop time is given as 130000 ms and must appear as 130, because the log writes seconds
    // whatever the unit. The empty calibration name selects the sentence about the common file.
    engine.logMappingParameters(QDir(dir.path()), QStringLiteral("f-9"), DroneSpecType::Tarvo3, QString(),
                                Time(12.5, sec, true), Time(130000, msec, true), 4, 2, false);
    engine.logMappingParameters(QDir(dir.path()), QStringLiteral("f-9"), DroneSpecType::Unknown,
                                QStringLiteral("d.yaml"), Time(0.1234567, sec, true), Time(1234567, sec, true), 0, 0,
                                true);
    engine.cleanUpResources();
    QCoreApplication::setApplicationVersion(QString());
    const QStringList lines = readAll(dir.filePath(QStringLiteral("frontend.log"))).split(QLatin1Char('\n'));
    const QStringList expected{
        QStringLiteral("Version: 4.2.1"),
        QStringLiteral("VIO engine frontend version: 1.0.0"),
        QStringLiteral("VIO engine compat version: 1.0"),
        QStringLiteral("Mapcom version: 1.0.0"),
        QStringLiteral("Flight id: f-9"),
        QStringLiteral("Start vio time: 12.5"),
        QStringLiteral("Stop vio time: 130"),
        QStringLiteral("VIO folder: ") + dir.path(),
        QStringLiteral("Camera calibration file: using common calibration file"),
        QStringLiteral("Max tracking failure: 4"),
        QStringLiteral("Optimization round: 2"),
        QStringLiteral("Robot type: Tarvo3"),
        QStringLiteral("Calibration flight: False"),
    };
    // Each call writes 13 lines, so two make 26. The indexes below, such as 13 + 5 for the start
    // time of the second block, depend on this.
    ASSERT_GE(lines.size(), 26);
    EXPECT_EQ(lines.mid(0, 13), expected);
    // Numbers are written with six significant digits: 0.1234567 is rounded to 0.123457, and
    // 1234567 in the next check changes to the exponent form 1.23457e+06.
    EXPECT_EQ(lines[13 + 5], QStringLiteral("Start vio time: 0.123457"));
    EXPECT_EQ(lines[13 + 6], QStringLiteral("Stop vio time: 1.23457e+06"));
    EXPECT_EQ(lines[13 + 8], QStringLiteral("Camera calibration file: d.yaml"));
    EXPECT_EQ(lines[13 + 11], QStringLiteral("Robot type: Unknown"));
    EXPECT_EQ(lines[13 + 12], QStringLiteral("Calibration flight: True"));
}

TEST_F(MaplabEngine, ADroneIdentifierIsNeverUsedAsAPath)
{
    const QDir calibrations(IMaplabEngine::cameraCalibrationFolder());
    ASSERT_TRUE(calibrations.mkpath(QStringLiteral(".")));
    // A file where "../x" would lead.
    const QString outside = calibrations.filePath(QStringLiteral("../x.yaml"));
    // This is the file reached by putting "../x" and ".yaml" behind the calibration folder. Its
    // content shows later whether it was overwritten.
    ASSERT_TRUE(writeFile(outside, "outside"));

    PythonMaplabEngine engine;
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    ASSERT_TRUE(vio.mkpath(QStringLiteral("opti_map_1")));
    // With a new calibration in place, saving would have something to copy. Each refusal below is
    // therefore due to the identifier alone.
    ASSERT_TRUE(writeFile(vio.filePath(IMaplabEngine::newCalibrationPath()), "new"));
    engine.m_vioFolder = vio;
    // A path that climbs out, a path into a subfolder, the parent folder itself and an empty
    // identifier. All four have to be refused both for reading and for saving.
    for (const QString& id : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."), QString()}) {
        veldratest::LogCapture log;
        QFileInfo file;
        EXPECT_FALSE(engine.retrieveImuCamCalibFile(id, file)) << qPrintable(id);
        EXPECT_EQ(engine.includeCalibrationFile(id), QString()) << qPrintable(id);
        engine.m_droneId = id;
        EXPECT_FALSE(engine.saveCalibrationFile()) << qPrintable(id);
        EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("[Include calibration]")).size(), 1) << qPrintable(id);
        EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("[Save Calibration]")).size(), 1) << qPrintable(id);
    }
    EXPECT_EQ(readAll(outside), QStringLiteral("outside"));
    // Had "../x" been followed when reading, its file would have been copied into the VIO folder
    // under this name.
    EXPECT_FALSE(QFileInfo::exists(vio.filePath(QStringLiteral("x.yaml"))));
    EXPECT_EQ(calibrations.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(MaplabEngine, SavingACalibrationReplacesTheDronesFileOnlyWhenTheCopySucceeds)
{
    PythonMaplabEngine engine;
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    engine.m_vioFolder = vio;
    engine.m_droneId = QStringLiteral("d1");
    const QDir calibrations(IMaplabEngine::cameraCalibrationFolder());
    const QString stored = calibrations.filePath(QStringLiteral("d1.yaml"));

    // Nothing to save: no map folder, then no file in it.
    veldratest::LogCapture log;
    // Nothing creates the map folder before this call, so it stops at the first check. The second
    // call gets one check further, which is why each message appears once.
    EXPECT_FALSE(engine.saveCalibrationFile());
    ASSERT_TRUE(vio.mkpath(QStringLiteral("opti_map_1")));
    EXPECT_FALSE(engine.saveCalibrationFile());
    EXPECT_EQ(log.find(QtInfoMsg, QStringLiteral("[Save Calibration] Map folder doesn't exist at ")).size(), 1);
    EXPECT_EQ(log.find(QtInfoMsg, QStringLiteral("[Save Calibration] New calibration file doesn't exist at ")).size(), 1);

    ASSERT_TRUE(writeFile(vio.filePath(IMaplabEngine::newCalibrationPath()), "first"));
    // The test does not create the calibration folder, so saving has to work when it is not there
    // yet.
    EXPECT_TRUE(engine.saveCalibrationFile());
    EXPECT_EQ(readAll(stored), QStringLiteral("first"));

    // The copy fails (the process's file-size limit, as on a full disk): the
    // previous calibration stays whole, and the log says why.
    ASSERT_TRUE(writeFile(vio.filePath(IMaplabEngine::newCalibrationPath()), "second"));
    {
        // Allows no file to grow beyond 0 bytes, so writing the copy fails although the source can
        // be read. The block lifts the limit before the results are read.
        korv::testing::FileSizeLimit full(0);
        // Without an active limit the copy would succeed, and the test would say nothing about a
        // full disk.
        ASSERT_TRUE(full.isActive());
        EXPECT_FALSE(engine.saveCalibrationFile());
    }
    EXPECT_EQ(readAll(stored), QStringLiteral("first"));
    const auto failures = log.find(QtCriticalMsg, QStringLiteral("[Save Calibration] Unable to save calibration file "));
    ASSERT_EQ(failures.size(), 1);
    // The text for the error number of an exceeded file size. It shows that the cause comes from
    // the system and was not replaced by a general message.
    EXPECT_TRUE(failures.first().text.endsWith(qt_error_string(EFBIG))) << qPrintable(failures.first().text);

    // The same call succeeds once there is room again, so the failed attempt leaves nothing that
    // blocks a later one.
    EXPECT_TRUE(engine.saveCalibrationFile());
    EXPECT_EQ(readAll(stored), QStringLiteral("second"));
    // Hidden entries are listed too, so a partial or temporary copy left by the failed attempt
    // would be found.
    EXPECT_EQ(calibrations.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("d1.yaml")});
}

TEST_F(MaplabEngine, IncludingACalibrationCopiesItIntoTheVioFolder)
{
    PythonMaplabEngine engine;
    const QDir vio(m_work.filePath(QStringLiteral("vio")));
    engine.m_vioFolder = vio;
    veldratest::LogCapture log;
    // A drone without a stored calibration is an ordinary case: it gives an empty name and an
    // information message, not a warning.
    EXPECT_EQ(engine.includeCalibrationFile(QStringLiteral("d2")), QString());
    EXPECT_EQ(log.find(QtInfoMsg, QStringLiteral("[Include calibration] Calibration file for drone d2 not found.")).size(), 1);

    const QDir calibrations(IMaplabEngine::cameraCalibrationFolder());
    ASSERT_TRUE(calibrations.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(writeFile(calibrations.filePath(QStringLiteral("d2.yaml")), "cal"));
    // Only the file name is returned. The path has to be built separately, because the server sees
    // the folder under another name than this machine does.
    EXPECT_EQ(engine.includeCalibrationFile(QStringLiteral("d2")), QStringLiteral("d2.yaml"));
    EXPECT_EQ(readAll(vio.filePath(QStringLiteral("d2.yaml"))), QStringLiteral("cal"));
}

TEST_F(MaplabEngine, ServerMessagesAreLoggedAndPassedOn)
{
    PythonMaplabEngine engine;
    EngineEvents events(engine);
    engine.m_optiInfo = TaskInfoPtr::create();
    engine.m_optiInfo->start();
    const VioMapFiles map(QStringLiteral("p.ply"), QStringLiteral("t.csv"), QStringLiteral("m"));
    veldratest::LogCapture log;
    // The handlers are called in the order of a normal run. The step set above must be running, or
    // those of the optimization phase would do nothing.
    engine.onRecvStartedTracking();
    engine.onRecvTrackingFailure(2, Time(7.25, sec, true));
    engine.onRecvTrackingComplete(2, {map, map});
    engine.onRecvStartedOpti();
    engine.onRecvOptiUpdate(map);
    engine.onRecvSingleFlightMappingResults(0.5, map);
    // Delivers whatever the handlers queued, so that the lists below are complete.
    QCoreApplication::processEvents();
    QStringList lines;
    for (const auto& entry : log.entries()) {
        // Keeps only the status lines, so other messages written meanwhile do not disturb the
        // comparison.
        if (entry.category == QStringLiteral("viomapping.default") && entry.type == QtInfoMsg)
            lines.append(entry.text);
    }
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("[VIO status] Mapping started successfuly."),
                         QStringLiteral("[VIO status] Tracking failure no 2 at time 7.25"),
                         QStringLiteral("[VIO status] Tracking phase completed successfuly."),
                         QStringLiteral("[VIO status] Optimization phase started successfuly."),
                         QStringLiteral("[VIO status] New optimized map received."),
                         QStringLiteral("[VIO status] Single flight mapping completed successfully"),
                     }));
    EXPECT_EQ(events.lines, (QStringList{
                                QStringLiteral("startedTracking"),
                                QStringLiteral("trackingFailure(2,7.25)"),
                                QStringLiteral("trackingComplete(2,2 maps)"),
                                QStringLiteral("startedOpti"),
                                QStringLiteral("optiUpdate({pc=p.ply traj=t.csv map=m})"),
                                QStringLiteral("singleFlightMappingResults(0.5,{pc=p.ply traj=t.csv map=m})"),
                            }));
    // The result message itself completes the step and brings its progress to 100, without waiting
    // for the next tick of the timer.
    EXPECT_EQ(engine.m_optiInfo->result(), Tasks::Success);
    EXPECT_EQ(engine.m_optiInfo->currentProgress(), 100u);
    EXPECT_EQ(mapText(engine.vioMapFiles()), QStringLiteral("{pc=p.ply traj=t.csv map=m}"));
}
