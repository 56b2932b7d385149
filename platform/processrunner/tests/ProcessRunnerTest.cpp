/*
 * Exercises program lookup, blocking runs and long-lived starts against real bash scripts instead
 * of mocks. Each test writes the scripts it needs into the fixture's folder, then calls the runner
 * by bare name, so the lookup on PATH is part of nearly every check. The expectations cover exit
 * codes, raw output bytes, argument passing, working folder, time-outs and start errors.
 */
#include <processrunner/ProcessRunner.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using korv::ProcessOptions;
using korv::ProcessResult;
using korv::ProcessRunner;

namespace {

// A folder of small bash programs put first on PATH for one test; PATH is
// restored afterwards.
class ProcessRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid());
        // The old PATH is kept as raw bytes for TearDown, and also stays behind the test folder,
        // since the scripts still need bash's outside commands such as sleep and touch.
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    void addProgram(const QString& name, const QByteArray& body, bool executable = true)
    {
        QFile file(QDir(m_bin.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/bash\n" + body + "\n");
        // Closing flushes the script and must come before it is run: Linux refuses to execute a
        // file that is still open for writing.
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        ASSERT_TRUE(file.setPermissions(permissions));
    }

    QTemporaryDir m_bin;
    QByteArray m_path;
};

TEST_F(ProcessRunnerTest, ExitCodesAndOutput)
{
    // The doubled backslash leaves \0 for bash's printf, which writes a real zero byte in the
    // middle of the output.
    addProgram("fake-ok", "printf 'out\\0bytes'; echo err >&2; exit 0");
    addProgram("fake-three", "exit 3");
    // $$ is the script's own process id, so bash itself ends by the signal and QProcess reports a
    // crash exit.
    addProgram("fake-crash", "kill -SEGV $$");
    addProgram("fake-plain", "exit 0", false);

    struct Case
    {
        const char* program;
        int exitCode;
        bool ended;
    };
    const Case cases[] = {
        {"fake-ok", 0, true},
        {"fake-three", 3, true},
        {"fake-crash", ProcessResult::Crashed, false},
        {"fake-absent", ProcessResult::NotStarted, false},
        // Present on PATH but not executable: never started.
        {"fake-plain", ProcessResult::NotStarted, false},
    };
    for (const Case& c : cases) {
        const ProcessResult result = ProcessRunner::run(c.program, {});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.program;
        EXPECT_EQ(result.ended(), c.ended) << c.program;
        EXPECT_FALSE(result.timedOut) << c.program;
    }
    const ProcessResult ok = ProcessRunner::run("fake-ok", {});
    // The length is given because a plain C string would stop at the zero byte: 3 + 1 + 5 = 9
    // bytes.
    EXPECT_EQ(ok.output, QByteArray("out\0bytes", 9));
    EXPECT_EQ(ok.errorOutput, QByteArray("err\n"));
}

TEST_F(ProcessRunnerTest, ArgumentsReachTheProgramUnchanged)
{
    // The brackets show where each argument begins and ends, so an empty one appears as [] and one
    // split at its spaces would show as several.
    addProgram("fake-args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
    // Had a shell seen these, it would have expanded the $(...) and the backquotes, split at the
    // semicolon and dropped the quotes.
    const QStringList arguments{"-d", "name with space", "\"quoted\"", "$(touch /nonexistent)", "`id`", "", "a;b"};
    const ProcessResult result = ProcessRunner::run("fake-args", arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(result.output),
              "[-d][name with space][\"quoted\"][$(touch /nonexistent)][`id`][][a;b]");
}

TEST_F(ProcessRunnerTest, WorkingDirectoryAndDiscardedOutput)
{
    addProgram("fake-pwd", "pwd; pwd >&2");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ProcessOptions options;
    options.workingDirectory = work.path();
    ProcessResult result = ProcessRunner::run("fake-pwd", {}, options);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link; trimmed() drops the newline that pwd adds.
    EXPECT_EQ(QDir(QString::fromUtf8(result.output.trimmed())).canonicalPath(), QDir(work.path()).canonicalPath());

    options.captureOutput = false;
    result = ProcessRunner::run("fake-pwd", {}, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.isEmpty());
    EXPECT_TRUE(result.errorOutput.isEmpty());
}

// The limits work together: the run may wait 200 ms, while the script sleeps 3 s before it creates
// the marker. Returning in under 2.5 s shows that the run did not sit out the sleep, and the later
// pause of 3.5 s is long enough for a surviving script to have left the marker.
TEST_F(ProcessRunnerTest, AProgramOutlivingItsWaitIsKilled)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString marker = QDir(work.path()).filePath("survived");
    addProgram("fake-slow", "echo started; sleep 3; touch \"$1\"");
    QElapsedTimer clock;
    clock.start();
    const ProcessResult result = ProcessRunner::run("fake-slow", {marker}, 200);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.ended());
    EXPECT_EQ(result.exitCode, ProcessResult::Crashed);
    // Its output is not used after a time-out.
    EXPECT_TRUE(result.output.isEmpty());
    QThread::msleep(3500);
    EXPECT_FALSE(QFile::exists(marker)) << "the program went on after its time-out";
}

TEST_F(ProcessRunnerTest, FindProgramFollowsPathAndTakesPaths)
{
    addProgram("fake-found", "exit 0");
    EXPECT_EQ(ProcessRunner::findProgram("fake-found"), QDir(m_bin.path()).filePath("fake-found"));
    EXPECT_TRUE(ProcessRunner::findProgram("fake-missing").isEmpty());
    EXPECT_TRUE(ProcessRunner::findProgram(QString()).isEmpty());
    const QString full = QDir(m_bin.path()).filePath("fake-found");
    EXPECT_EQ(ProcessRunner::findProgram(full), full);
    EXPECT_TRUE(ProcessRunner::findProgram(QDir(m_bin.path()).filePath("nothing")).isEmpty());

    // PATH is read at every call.
    qputenv("PATH", "/nonexistent");
    // The script is still in its folder, so an empty result can only come from the changed PATH.
    EXPECT_TRUE(ProcessRunner::findProgram("fake-found").isEmpty());
}

TEST_F(ProcessRunnerTest, StartReportsThroughTheProcessObject)
{
    addProgram("fake-server", "read line; echo \"got $line\"");
    QProcess process;
    // The spy is connected before the start, so a signal sent during the call itself is counted
    // too.
    QSignalSpy started(&process, &QProcess::started);
    ProcessRunner::start(process, "fake-server", {});
    ASSERT_TRUE(process.waitForStarted(5000));
    EXPECT_EQ(started.count(), 1);
    // The newline completes the script's read; it then answers and ends without the input having
    // to be closed.
    process.write("ping\n");
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("got ping\n"));

    QProcess missing;
    QSignalSpy errors(&missing, &QProcess::errorOccurred);
    ProcessRunner::start(missing, "fake-absent", {});
    EXPECT_FALSE(missing.waitForStarted(5000));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
}

} // namespace
