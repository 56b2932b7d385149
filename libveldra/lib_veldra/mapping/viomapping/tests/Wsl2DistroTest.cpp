/*
 * Tests how a distribution object turns a VIO folder, a port and a workspace path into a "wsl"
 * command line, runs it and stops it again. The fixture's m_fake stands in for "wsl": it holds the
 * registered distributions and the server script of each, and records the calls made. The spawning
 * tests first register a distribution and attach signal spies, then call spawn and check the
 * signals, the recorded arguments and the wsl2.log in the VIO folder. Signals and log text can
 * arrive after spawn has returned, so they are waited for with a limit.
 */
#include "Wsl2TestSupport.h"

#include <wsl2/MaplabWsl2Distro.h>
#include <wsl2/Wsl2MapperUtils.h>

#include <coretools/Conditions.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using korv::MaplabWsl2Distro;
using korv::Wsl2MapperUtils;

namespace {

using Wsl2Distro = korv::test::Wsl2Test;

const QString distroName = QStringLiteral("trackforge-1.0.3");
// Prints what it was started with, then runs until its distribution stops.
const QByteArray recordingServer = "echo \"server $*\"; echo \"home $HOME\"; echo \"cwd $PWD\"; exec sleep 60";

// A file that cannot be opened reads as empty, so the log can be polled before it exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is read again for each check, so text that the server writes later is still found.
bool waitForText(const QString& path, const QByteArray& text)
{
    return korv::Conditions::waitFor([&] { return readAll(path).contains(text); }, 20, 10000);
}

TEST(Wsl2DistroPaths, ConvertToWslPath)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // A drive becomes its lower-case letter under /mnt while the rest of the path keeps its case.
    // Paths without a drive, the empty one included, come back unchanged.
    const Case cases[] = {
        {"D:/data", "/mnt/d/data"},
        {"C:/Users/pilot/flight/vio", "/mnt/c/Users/pilot/flight/vio"},
        {"C:", "/mnt/c"},
        {"relative/vio", "relative/vio"},
        {"/tmp/vio", "/tmp/vio"},
        {"C:/a:b/c", "/mnt/c/a"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaplabWsl2Distro::convertToWslPath(c.path), c.expected) << c.path;
    EXPECT_EQ(MaplabWsl2Distro::wsl2LogsFileName(), "wsl2.log");
}

TEST(Wsl2DistroPaths, CommandLineKeepsPathsOutOfTheCommandText)
{
    const MaplabWsl2Distro distro(distroName);
    // "bash -c" takes the first word after the command text as $0. The second "bash" fills that
    // place, so the VIO path, the link and the port become $1, $2 and $3. The quoted parameters
    // are not parsed again by the shell, so special characters in a folder name stay plain text.
    const QStringList expected{"-d",
                               "trackforge-1.0.3",
                               "-e",
                               "bash",
                               "-c",
                               "cd ~/trackforge && ln -s \"$1\" \"$2\" && ./trackforge-server.sh --ws_port \"$3\"",
                               "bash",
                               "/mnt/c/f/vio",
                               "/workspace_ab12",
                               "40123"};
    EXPECT_EQ(distro.spawnArguments(QDir("C:/f/vio"), 40123, "/workspace_ab12"), expected);
}

TEST_F(Wsl2Distro, QueriesAndANeverSpawnedObjectRunsNothingWhenDestroyed)
{
    // The registered name begins with distroName but is longer, so a check by prefix would wrongly
    // find distroName available.
    m_fake.setRegistered({"trackforge-1.0.30"});
    {
        MaplabWsl2Distro distro(distroName);
        EXPECT_EQ(distro.fullDistroName(), distroName);
        EXPECT_FALSE(distro.isAvailable());
        distro.setFullDistroName("trackforge-1.0.30");
        EXPECT_TRUE(distro.isAvailable());
        EXPECT_FALSE(distro.isBackendRunning());
        EXPECT_TRUE(distro.closeBackend());
        // Drops the calls of the queries above, so that a call recorded after the scope can only
        // come from the destructor.
        m_fake.clearCalls();
    }
    EXPECT_TRUE(m_fake.calls().isEmpty());
}

TEST_F(Wsl2Distro, SpawnFromAWorkerStartsInTheObjectsThread)
{
    m_fake.addBackendDistro(distroName, recordingServer);
    QTemporaryDir flight;
    ASSERT_TRUE(flight.isValid());
    // A VIO folder whose name a shell would act on: it is linked as it is.
    const QDir vio(flight.filePath("vio \"q\" $(touch pwned) `touch pwned2`"));
    ASSERT_TRUE(QDir().mkpath(vio.path()));
    const QString logPath = vio.filePath("wsl2.log");
    {
        // This text must be gone after the spawn, which tells a truncated log from an appended
        // one.
        QFile stale(logPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left from an earlier run\n");
    }

    auto distro = std::make_unique<MaplabWsl2Distro>(distroName);
    QSignalSpy started(distro.get(), &MaplabWsl2Distro::wsl2ProcessStarted);
    QSignalSpy errors(distro.get(), &MaplabWsl2Distro::wsl2ProcessError);
    std::unique_ptr<QThread> worker(QThread::create([&] { distro->spawn(vio, 40123, "/workspace_ab12"); }));
    worker->start();
    // This wait blocks the object's thread without running its event loop. A spawn that needed an
    // answer from that thread before returning would run into the limit.
    ASSERT_TRUE(worker->wait(5000));
    ASSERT_TRUE(started.wait(5000));
    EXPECT_TRUE(errors.isEmpty());

    // The server prints "cwd" last, so the "server" and "home" lines are in the log as well once
    // it appears.
    ASSERT_TRUE(waitForText(logPath, "cwd"));
    // The distribution's file system lies under this folder: "~" is its root folder, and
    // "/workspace_ab12" is a link directly below it.
    const QString distroRoot = m_fake.distroRoot(distroName);
    const QByteArray log = readAll(logPath);
    EXPECT_FALSE(log.contains("earlier run"));
    EXPECT_TRUE(log.contains("server --ws_port 40123\n")) << log.constData();
    EXPECT_TRUE(log.contains("home " + QFile::encodeName(distroRoot) + "/root\n")) << log.constData();
    EXPECT_TRUE(log.contains("cwd " + QFile::encodeName(distroRoot) + "/root/trackforge\n")) << log.constData();
    const QFileInfo link(QDir(distroRoot).filePath("workspace_ab12"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), vio.path());
    // The command text changes to ~/trackforge before it uses the folder name, so an expanded
    // "touch" would have left its files here.
    EXPECT_FALSE(QFile::exists(QDir(distroRoot).filePath("root/trackforge/pwned")));
    EXPECT_FALSE(QFile::exists(QDir(distroRoot).filePath("root/trackforge/pwned2")));
    EXPECT_TRUE(distro->isBackendRunning());

    const QList<QStringList> spawns = m_fake.calls("-d");
    ASSERT_EQ(spawns.size(), 1);
    EXPECT_EQ(spawns.at(0), distro->spawnArguments(vio, 40123, "/workspace_ab12"));

    // A spawned object stops its distribution when it goes.
    m_fake.clearCalls();
    distro.reset();
    EXPECT_EQ(m_fake.calls("--terminate"), QList<QStringList>({{"--terminate", distroName}}));
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning(distroName));
}

TEST_F(Wsl2Distro, LogStartsEmptyAtEverySpawn)
{
    m_fake.addBackendDistro(distroName, "echo \"run on $3\"; echo \"port $*\"");
    QTemporaryDir vio;
    ASSERT_TRUE(vio.isValid());
    const QString logPath = QDir(vio.path()).filePath("wsl2.log");
    for (const ushort port : {1111, 2222}) {
        MaplabWsl2Distro distro(distroName);
        QSignalSpy started(&distro, &MaplabWsl2Distro::wsl2ProcessStarted);
        distro.spawn(QDir(vio.path()), port, QStringLiteral("/workspace_%1").arg(port));
        // The signal may already have come during spawn, and wait sees only later ones, so the
        // count is checked first.
        ASSERT_TRUE(started.count() == 1 || started.wait(5000));
        ASSERT_TRUE(waitForText(logPath, "port --ws_port " + QByteArray::number(port)));
        // The first server has to end before the next round opens the same log, or its late output
        // could land there.
        ASSERT_TRUE(korv::Conditions::waitFor([&] { return !distro.isBackendRunning(); }, 20, 5000));
    }
    EXPECT_FALSE(readAll(logPath).contains("1111"));
}

TEST_F(Wsl2Distro, AFailingChainEndsWithTheShellsMessagesInTheLog)
{
    // Registered, but without the back end's folder.
    m_fake.setRegistered({distroName});
    QTemporaryDir vio;
    ASSERT_TRUE(vio.isValid());
    MaplabWsl2Distro distro(distroName);
    QSignalSpy started(&distro, &MaplabWsl2Distro::wsl2ProcessStarted);
    // The "cd" fails, so "&&" skips both the link and the server. The shell's own message names
    // the folder, and it reaches the log only because error output is captured too.
    distro.spawn(QDir(vio.path()), 1111, "/workspace_x");
    // The start is still signalled, since "wsl" itself runs and only the command inside it fails.
    ASSERT_TRUE(started.count() == 1 || started.wait(5000));
    const QString logPath = QDir(vio.path()).filePath("wsl2.log");
    EXPECT_TRUE(waitForText(logPath, "trackforge")) << readAll(logPath).constData();
    EXPECT_TRUE(korv::Conditions::waitFor([&] { return !distro.isBackendRunning(); }, 20, 5000));
}

TEST_F(Wsl2Distro, MissingWslIsReportedAsAProcessError)
{
    m_fake.hideFromPath();
    QTemporaryDir vio;
    ASSERT_TRUE(vio.isValid());
    auto distro = std::make_unique<MaplabWsl2Distro>(distroName);
    QSignalSpy started(distro.get(), &MaplabWsl2Distro::wsl2ProcessStarted);
    QSignalSpy errors(distro.get(), &MaplabWsl2Distro::wsl2ProcessError);
    distro->spawn(QDir(vio.path()), 1111, "/workspace_x");
    ASSERT_TRUE(errors.count() == 1 || errors.wait(5000));
    EXPECT_EQ(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
    EXPECT_TRUE(started.isEmpty());
    distro.reset();
    EXPECT_TRUE(m_fake.calls().isEmpty());
}

} // namespace
