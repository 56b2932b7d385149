// The program mapping the fixture flight end to end: the fake "wsl" first on
// PATH starts the Python test back end from the back end's distribution
// image, and the program drives it like any other run.

#include <mappingfixtures/FlightFixture.h>
#include <wslfakes/FakeWsl.h>

#include <coretools/SystemInfo.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using korv::testing::FakeWsl;
using korv::testing::FlightFixture;

namespace {

// Keeps the two output channels apart, because the tests expect the progress bars on one and the
// log lines on the other.
struct Outcome
{
    // Stays in place when the program crashes or is killed after a timeout. It lies outside the 0
    // to 255 range of an exit status, so it cannot match an expected code.
    int code = -1000;
    QString out;
    QString err;
};

/// Every file below a folder with its modification time.
QMap<QString, QDateTime> filesWithTimes(const QString& folder)
{
    // Keys are relative to the folder, which lets a test pick files by prefix such as "camera/"
    // and compare two snapshots entry by entry.
    QMap<QString, QDateTime> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), QFileInfo(path).lastModified());
    }
    return files;
}

// Gives each test its own temporary root with an imported distribution, private home folders and a
// freshly made flight, so no test sees the output of another. The start and finish steps are
// separate for tests that must act while the program runs; run() joins them for the others.
class SingleMapperEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure anywhere in SetUp keeps the test body from running, so the tests can
        // rely on the whole fixture being there.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(wsl.isValid());
        QString error;
        const QString image = root.filePath("trackforge.tar");
        ASSERT_TRUE(FakeWsl::writeBackendImage(image, &error)) << qPrintable(error);
        // The image has to be written before this import reads it, and the fake has to be in place
        // before "wsl" is looked up on PATH.
        QProcess import;
        import.start("wsl", {"--import", "trackforge-1.0.3", root.filePath("distro"), image});
        // Also false when the command could not be started, not only when the minute runs out.
        ASSERT_TRUE(import.waitForFinished(60000));
        ASSERT_EQ(import.exitCode(), 0) << import.readAll().constData();
        // The folders that start() hands to the program as its home, data, configuration, cache
        // and temporary folders.
        for (const char* folder : {"home", "home/data", "home/config", "home/cache", "home/tmp"})
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        ASSERT_TRUE(QDir(root.path()).mkpath("flight"));
        flight = root.filePath("flight");
        ASSERT_TRUE(FlightFixture::makeVideo(flight + "/DJI_0001.MOV", FlightFixture::VideoKind::LongGop,
                                             FlightFixture::Seconds, 160, 90, &error))
            << qPrintable(error);
        // Video and log both take their length from FlightFixture::Seconds, so changing it alters
        // the two together.
        ASSERT_TRUE(FlightFixture::writeModel2Log(flight + "/FLIGHT.LOG", int(FlightFixture::Seconds * FlightFixture::Fps),
                                                  &error))
            << qPrintable(error);
    }

    // Starts the program and returns without waiting for it. The environment begins as a copy of
    // the test's own, which keeps the PATH entry of the fake "wsl"; the home, XDG and temporary
    // folders are then redirected so that a run does not use the user's own.
    void start(QProcess& process, const QStringList& arguments, const QString& backendArguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Travels through the environment because the program's command line has no option for it.
        environment.insert("TRACKFORGE_BACKEND_ARGS", backendArguments);
        environment.insert("HOME", root.filePath("home"));
        environment.insert("XDG_DATA_HOME", root.filePath("home/data"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("home/config"));
        environment.insert("XDG_CACHE_HOME", root.filePath("home/cache"));
        environment.insert("TMPDIR", root.filePath("home/tmp"));
        environment.insert(korv::SystemInfo::windowsVersionVariable, "10.0.19045");
        // Rules inherited from the tester's shell could silence log lines that the tests search
        // for.
        environment.remove("QT_LOGGING_RULES");
        process.setProcessEnvironment(environment);
        process.start(SINGLEMAPPER_PROGRAM, arguments);
    }

    // Waits up to three minutes and then collects what is left of the output. Text that the caller
    // has already read from the process is not part of the outcome, which matters to the interrupt
    // test.
    static Outcome finish(QProcess& process)
    {
        Outcome outcome;
        if (!process.waitForFinished(180000)) {
            // Killing only sends the request; the second wait lets the process end before its
            // remaining output is read.
            process.kill();
            process.waitForFinished();
        } else if (process.exitStatus() == QProcess::NormalExit) {
            // The exit code means something only after a normal exit, so a crash keeps the initial
            // -1000.
            outcome.code = process.exitCode();
        }
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    Outcome run(const QStringList& arguments, const QString& backendArguments = "--step-delay 0.01")
    {
        QProcess process;
        start(process, arguments, backendArguments);
        return finish(process);
    }

    // Members are destroyed in reverse order, so the folder is removed last, after the fake "wsl"
    // that was used with it.
    QTemporaryDir root;
    FakeWsl wsl;
    QString flight;
};

} // namespace

TEST_F(SingleMapperEndToEnd, MapsTheFlightAndEndsWithZero)
{
    // No output folder is passed, so this run also covers the default one inside the flight
    // folder.
    const QString vio = flight + "/vio";
    const Outcome outcome = run({"-i", flight});
    EXPECT_EQ(outcome.code, 0) << qPrintable(outcome.out + outcome.err);
    // Progress bars on standard output, the log lines on standard error.
    EXPECT_TRUE(outcome.out.contains("[VIO engine - Frames tracking] ")) << qPrintable(outcome.out);
    EXPECT_TRUE(outcome.out.contains("[VIO engine - Map optimization] ")) << qPrintable(outcome.out);
    EXPECT_TRUE(outcome.err.contains("[VIO engine final result] korv::Tasks::Success")) << qPrintable(outcome.err);
    // The engine's inputs and the back end's final map in the output folder.
    EXPECT_TRUE(QFileInfo(vio + "/imu0.csv").isFile());
    EXPECT_TRUE(QFileInfo(vio + "/camera0.csv").isFile());
    EXPECT_TRUE(QFileInfo(vio + "/opti_map_1/trajectory.csv").isFile());
    EXPECT_TRUE(QFileInfo(vio + "/opti_map_1/pointcloud.ply").isFile());
    // A loose lower bound: it shows that frames were exported in quantity without fixing their
    // exact number.
    EXPECT_GT(QDir(vio + "/camera").entryList({"*.png"}, QDir::Files).size(), 100);
}

// A failure ends the program only once every step has stopped and written
// its result into the front-end log: with "early-error" the back end fails
// the run while the frames are still extracted.
TEST_F(SingleMapperEndToEnd, FailedMappingEndsWithTwoAfterTheLastLogLine)
{
    for (const char* scenario : {"processing-error", "early-error"}) {
        SCOPED_TRACE(scenario);
        // One output folder per scenario, for example "vio-early-error", so a log left by the
        // first run cannot satisfy the checks of the second.
        const QString vio = root.filePath(QStringLiteral("vio-%1").arg(scenario));
        const Outcome outcome =
            run({"-i", flight, "-o", vio}, QStringLiteral("--step-delay 0.01 --scenario %1").arg(scenario));
        EXPECT_EQ(outcome.code, 2) << qPrintable(outcome.out + outcome.err);
        // The engine's log lines reach the console too: the result comes after the last of them.
        const qsizetype result = outcome.err.indexOf("[VIO engine final result] korv::Tasks::Failure");
        // Compares the first result line with the last step line, so every step line must come
        // before it. If the result is missing, indexOf() gives -1, which is never greater than
        // lastIndexOf(), and the check fails as well.
        EXPECT_GT(result, outcome.err.lastIndexOf(" has sent result: ")) << qPrintable(outcome.err);
        QFile log(vio + "/frontend.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // Each step must have reported a result even though the run failed. The log is read after
        // the program has ended, so nothing is still being written to it.
        for (const char* step : {"VIO engine initialization", "IMU data extraction", "Visual tracking",
                                 "Map optimization"})
            EXPECT_TRUE(text.contains(QStringLiteral("Task %1 has sent result: ").arg(step))) << step << "\n"
                                                                                                << qPrintable(text);
    }
}

TEST_F(SingleMapperEndToEnd, InterruptDuringOptimisationAbortsWithThree)
{
    QProcess process;
    // The slow scenario is meant to leave time for the signal to arrive while the optimisation is
    // still running.
    start(process, {"-i", flight}, "--step-delay 0.01 --scenario slow --slow-seconds 60");
    ASSERT_TRUE(process.waitForStarted());
    // Wait for the optimisation's progress bar, then interrupt as Ctrl+C would.
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    // Ends when the bar is seen, after two minutes, or when the program stops by itself. Output is
    // accumulated because the text may be split between two reads, and the half-second waits let
    // the other conditions be tested again while nothing arrives.
    while (!seen.contains("[VIO engine - Map optimization] ") && clock.elapsed() < 120000
           && process.state() == QProcess::Running) {
        process.waitForReadyRead(500);
        seen += process.readAllStandardOutput();
    }
    // Stops before the signal if the bar was not seen, for instance because the program ended
    // early. processId() would then be 0, and kill() with 0 signals the test's own process group.
    ASSERT_TRUE(seen.contains("[VIO engine - Map optimization] ")) << seen.constData();
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGINT), 0);
    const Outcome outcome = finish(process);
    // Only standard error is used from here on, as part of standard output was already consumed by
    // the loop above.
    EXPECT_EQ(outcome.code, 3) << qPrintable(outcome.err);
    EXPECT_TRUE(outcome.err.contains("[VIO engine final result] korv::Tasks::Aborted")) << qPrintable(outcome.err);
}

TEST_F(SingleMapperEndToEnd, NoExportReusesThePreparedFolder)
{
    const QString vio = root.filePath("prepared");
    ASSERT_EQ(run({"-i", flight, "-o", vio}).code, 0);
    QMap<QString, QDateTime> inputs;
    // Taken between the two runs, so the times recorded are those of the first export.
    const QMap<QString, QDateTime> before = filesWithTimes(vio);
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Only the engine's inputs have to survive the second run; maps and logs may be written
        // again and are left out.
        if (it.key() == "imu0.csv" || it.key() == "camera0.csv" || it.key().startsWith("camera/"))
            inputs.insert(it.key(), it.value());
    }
    ASSERT_TRUE(inputs.contains("imu0.csv"));
    // Two entries can be the CSV files alone, so more than two proves that at least one camera
    // file is being compared.
    ASSERT_GT(inputs.size(), 2);

    const Outcome outcome = run({"-i", flight, "-o", vio, "--no-export"});
    EXPECT_EQ(outcome.code, 0) << qPrintable(outcome.out + outcome.err);
    const QMap<QString, QDateTime> after = filesWithTimes(vio);
    // A file that was deleted fails too: value() then returns an invalid time, which differs from
    // the recorded one.
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << qPrintable(it.key());
}

TEST_F(SingleMapperEndToEnd, OutputFolderHoldingTheInputIsRefused)
{
    const QMap<QString, QDateTime> flightFiles = filesWithTimes(flight);
    // Covers both ways of holding the input: the output is the flight folder itself, or the folder
    // above it.
    for (const QString& output : {flight, root.path()}) {
        SCOPED_TRACE(qPrintable(output));
        const Outcome outcome = run({"-i", flight, "-o", output});
        EXPECT_EQ(outcome.code, 2) << qPrintable(outcome.out + outcome.err);
        // The comparison includes the names, so a file added to or removed from the flight folder
        // fails it just as a changed time does.
        EXPECT_EQ(filesWithTimes(flight), flightFiles);
    }
}
