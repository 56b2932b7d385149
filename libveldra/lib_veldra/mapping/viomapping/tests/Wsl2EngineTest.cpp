/*
 * Tests the engine that chooses an installed distribution, starts its back end and changes over to
 * a newer distribution after an update. OpenEngine makes the protected steps callable, so a test
 * prepares a run, calls startBackend with a TaskInfo of its own, and checks the result, the
 * message and the calls that the fake "wsl" recorded. The engine already looks for WSL in its
 * constructor, so the fake has to be set up before an engine is made. The update tests use another
 * fixture, which also publishes versions and records the requested paths, and they wait for the
 * task's finished signal.
 */
#include "Wsl2TestSupport.h"

#include <wsl2/DistroUpdateManager.h>
#include <wsl2/MaplabWsl2Distro.h>
#include <wsl2/Wsl2Exception.h>
#include <wsl2/Wsl2MaplabEngine.h>
#include <wsl2/Wsl2MapperUtils.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <veldratest/LogCapture.h>

#include <QFile>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using korv::MaplabWsl2Distro;
using korv::Wsl2Exception;
using korv::Wsl2MaplabEngine;
using korv::Wsl2MapperUtils;
using korv::Wsl2Waits;

namespace {

// The message is compared as a whole, markup included, so a change of wording in the engine has to
// be repeated here.
const QString internetText = QStringLiteral(
    "- No internet or slow internet connection. Please check the status and try again.<br>- Firewall, antivirus or "
    "windows real time protection blocking the installation of the mapping engine, please deactivate them "
    "temporarily and try again.");

// Opens the engine's protected steps to the tests.
class OpenEngine : public Wsl2MaplabEngine
{
public:
    using Wsl2MaplabEngine::Wsl2MaplabEngine;
    using Wsl2MaplabEngine::cleanUpResources;
    using Wsl2MaplabEngine::initialize;
    using Wsl2MaplabEngine::startBackend;
    using Wsl2MaplabEngine::updateInstalledVersion;
};

// The network manager and the VIO folder are fixture members, so they outlive the engines that a
// test body creates and that hold a pointer to the manager.
class Wsl2Engine : public korv::test::Wsl2Test
{
protected:
    // The base set-up has to be called by hand, as the override replaces it. A fatal failure here
    // keeps the test body from running.
    void SetUp() override
    {
        Wsl2Test::SetUp();
        ASSERT_TRUE(m_vio.isValid());
    }

    // A step's information, as a run's initialisation step gives it.
    static korv::TaskInfoPtr stepInfo()
    {
        korv::TaskInfoPtr info(new korv::TaskInfo);
        info->start();
        return info;
    }

    // A missing log reads as empty, so a test then fails on the text it looks for.
    QByteArray frontendLog() const
    {
        QFile file(QDir(m_vio.path()).filePath("frontend.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QNetworkAccessManager m_network;
    QTemporaryDir m_vio;
};

TEST_F(Wsl2Engine, ConstructionThrowsWithoutWsl)
{
    struct Case
    {
        const char* name;
        bool onPath;
        const char* listing;
        Wsl2MapperUtils::Wsl2Availability code;
    };
    // In the first case "wsl" is not found at all, so its listing outcome plays no part. In the
    // second it is found but its listing exits with 1, which gives a different error code.
    const Case cases[] = {
        {"missing", false, "ok", Wsl2MapperUtils::NotFound},
        {"exits non-zero", true, "1", Wsl2MapperUtils::UnknownError},
    };
    for (const Case& c : cases) {
        QFile::remove(QDir(m_fake.root()).filePath("script/list"));
        if (c.onPath)
            m_fake.showOnPath();
        else
            m_fake.hideFromPath();
        m_fake.script("list", {c.listing});
        try {
            OpenEngine engine(&m_network, false);
            // Reached only when the constructor returns normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Wsl2Exception& exception) {
            EXPECT_EQ(exception.error(), c.code) << c.name;
        }
    }
}

// A VIO folder and front-end log for the engine's steps: a run prepared by
// `mapFlight` (not started).
korv::TaskPtr prepareRun(Wsl2MaplabEngine& engine, const QString& vioFolder)
{
    // Callers use the returned task only as a sign that the preparation worked, and then call
    // startBackend on the engine themselves.
    return engine.mapFlight({}, QStringLiteral("/nonexistent/flight.LOG"), QDir(vioFolder), "flight", "drone",
                            korv::DroneSpecType::Tarvo2, korv::Time(0, korv::sec, true), korv::Time(0, korv::sec, true),
                            20, 1, false, false, true, false);
}

TEST_F(Wsl2Engine, WithoutACompatibleDistributionTheStartFailsAtOnce)
{
    struct Case
    {
        const char* name;
        QStringList registered;
    };
    const Case cases[] = {
        {"none registered", {"Ubuntu"}},
        // Whole names: other versions' names do not hold the bare prefix.
        {"only other versions", {"Ubuntu", "trackforge-1.1.0", "trackforge-2.0.1"}},
    };
    for (const Case& c : cases) {
        m_fake.setRegistered(c.registered);
        OpenEngine engine(&m_network, false);
        // Without a compatible version the installed version is null and the distribution object
        // keeps the bare prefix as its name. No registered name equals that prefix, so
        // startBackend fails before it makes a "-d" call.
        EXPECT_TRUE(engine.installedVerison().isNull()) << c.name;
        EXPECT_EQ(engine.distro()->fullDistroName(), "trackforge-") << c.name;
        const korv::TaskInfoPtr info = stepInfo();
        EXPECT_FALSE(engine.startBackend(info)) << c.name;
        EXPECT_EQ(info->message(), internetText) << c.name;
        EXPECT_TRUE(m_fake.calls("-d").isEmpty()) << c.name;
    }
}

TEST_F(Wsl2Engine, StartsTheNewestCompatibleDistribution)
{
    // Versions are compared as numbers: 1.0.12 is newer than 1.0.3, although it sorts before it as
    // text. 1.1.0 is newer still but is passed over, because only 1.0 versions are compatible.
    m_fake.addBackendDistro("trackforge-1.0.3", "echo \"back end on $*\"; exec sleep 60");
    m_fake.addBackendDistro("trackforge-1.0.12", "echo \"back end on $*\"; exec sleep 60");
    m_fake.addBackendDistro("trackforge-1.1.0", "exit 1");
    auto engine = std::make_unique<OpenEngine>(&m_network, false);
    EXPECT_EQ(engine->installedVerison(), QVersionNumber(1, 0, 12));
    EXPECT_EQ(engine->distro()->fullDistroName(), "trackforge-1.0.12");
    ASSERT_TRUE(prepareRun(*engine, m_vio.path()));
    const korv::TaskInfoPtr info = stepInfo();
    EXPECT_TRUE(engine->startBackend(info));
    EXPECT_TRUE(info->isSuccess());
    EXPECT_EQ(info->currentProgress(), 1u);
    const QList<QStringList> spawns = m_fake.calls("-d");
    ASSERT_EQ(spawns.size(), 1);
    // The positions follow the distribution's spawn arguments: 1 is the name, 7 the VIO folder and
    // 8 the link inside the distribution. A path without a drive letter is passed on unchanged.
    EXPECT_EQ(spawns.at(0).at(1), "trackforge-1.0.12");
    EXPECT_EQ(spawns.at(0).at(7), QDir(m_vio.path()).path());
    EXPECT_EQ(spawns.at(0).at(8), engine->containerWorkspaceFolder());
    EXPECT_TRUE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.12"));
    // The distribution goes with the engine.
    engine.reset();
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.12"));
}

TEST_F(Wsl2Engine, ABackEndThatNeverRunsFailsAfterTheWait)
{
    // Long enough for the stand-in "wsl", a shell script, to start and note
    // its call on a loaded machine before the engine gives up and stops it.
    Wsl2Waits::setForTests(Wsl2Waits::BackendRunning, 3000);
    // The poll is short against the wait: 3000 / 50 leaves room for about 60 checks before the
    // engine gives up.
    Wsl2Waits::setForTests(Wsl2Waits::BackendRunningPoll, 50);
    m_fake.addBackendDistro("trackforge-1.0.3", "exec sleep 60");
    OpenEngine engine(&m_network, false);
    ASSERT_TRUE(prepareRun(engine, m_vio.path()));
    // The command starts, but the distribution never runs it.
    m_fake.script("exec", {"1"});
    const korv::TaskInfoPtr info = stepInfo();
    EXPECT_FALSE(engine.startBackend(info));
    EXPECT_EQ(info->message(),
              "Cannot start mapping engine. Make sure that you shared your drive in the Windows Notification.");
    // One call for the whole wait: the engine keeps checking but does not issue the command again.
    EXPECT_EQ(m_fake.calls("-d").size(), 1);
}

TEST_F(Wsl2Engine, AProcessErrorIsLoggedAndFailsTheStart)
{
    // A "wsl" that answers the listings, then can no longer be started.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString wrapper = QDir(bin.path()).filePath("wsl");
    {
        QFile file(wrapper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Once a file named "break" lies beside the wrapper, the next listing removes the
        // wrapper's own execute permission and is still answered by the fake. The listing
        // therefore succeeds, and the start that follows finds nothing it can execute.
        file.write("#!/bin/bash\n"
                   "if [ -e \"$(dirname \"$0\")/break\" ] && [ \"$1\" = --list ]; then chmod -x \"$0\"; fi\n"
                   "exec \"" + QFile::encodeName(korv::testing::FakeWsl::fakesDirectory()) + "/wsl\" \"$@\"\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // PATH is replaced, not extended, so the fake's own folder cannot serve as a second "wsl". The
    // system folders stay because the wrapper needs bash, dirname and chmod.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    m_fake.addBackendDistro("trackforge-1.0.3", "exec sleep 60");
    OpenEngine engine(&m_network, false);
    ASSERT_TRUE(prepareRun(engine, m_vio.path()));
    // Opening the file for writing creates it, and that is all the wrapper looks for. This has to
    // come after the constructor, whose own listing would otherwise trigger the break too early.
    QFile(QDir(bin.path()).filePath("break")).open(QIODevice::WriteOnly);
    const korv::TaskInfoPtr info = stepInfo();
    EXPECT_FALSE(engine.startBackend(info));
    EXPECT_EQ(info->message(), "Cannot start mapping engine for an unknown reason.");
    engine.cleanUpResources();
    // QProcess::FailedToStart has the value 0.
    EXPECT_TRUE(frontendLog().contains("Wsl2 QProcess error: 0")) << frontendLog().constData();
}

TEST_F(Wsl2Engine, CheckAvailabilityLeavesTheMessageAloneWhenAvailable)
{
    OpenEngine engine(&m_network, false);
    // A preset text shows that the message is really left alone, not just set to something empty.
    QString message = "untouched";
    EXPECT_TRUE(engine.checkAvailability(message));
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(engine.backendRuntime(), "wsl");
    // The engine was built while "wsl" could be found, so the next check fails only if
    // availability is asked anew and not remembered.
    m_fake.hideFromPath();
    EXPECT_FALSE(engine.checkAvailability(message));
    EXPECT_EQ(message, "WSL2 not installed. Please make sure your Windows version support WSL2.");
}

using Wsl2EngineUpdate = korv::test::Wsl2StoreTest;

TEST_F(Wsl2EngineUpdate, UpdateTwiceMakesOneManagerAndOneTask)
{
    installPrevious("1.0.8");
    publish("1.0.8", "image", QString());
    // QSignalSpy keeps signal arguments as QVariant, so custom argument types have to be known to
    // the meta-object system.
    korv::Tasks::registerTypes();
    OpenEngine engine(&m_network, false);
    QSignalSpy started(&engine, &korv::IMappingEngine::updateEngineStarted);
    const korv::TaskPtr first = engine.update();
    const korv::TaskPtr second = engine.update();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).value<korv::TaskPtr>(), first);
    EXPECT_EQ(engine.findChildren<korv::DistroUpdateManager*>().size(), 1);
    QSignalSpy finished(first->info().data(), &korv::TaskInfo::finished);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    EXPECT_TRUE(first->info()->isSuccess());
    // An up-to-date back end: one manifest request, nothing else.
    EXPECT_EQ(requestedPaths(), QStringList({"/modules/modules/trackforge/1.0/update.json"}));
}

TEST_F(Wsl2EngineUpdate, AnInstalledUpdateBecomesTheDistributionInUse)
{
    installPrevious("1.0.3");
    m_fake.addBackendDistro("trackforge-1.0.3", "exec sleep 60");
    publishGoodImage();
    QTemporaryDir vio;
    ASSERT_TRUE(vio.isValid());
    OpenEngine engine(&m_network, false);
    ASSERT_EQ(engine.installedVerison(), QVersionNumber(1, 0, 3));
    // A QPointer turns null when its object is deleted. It shows below that the engine replaced
    // the old distribution object instead of renaming it.
    QPointer<MaplabWsl2Distro> old = engine.distro();
    const korv::TaskPtr task = engine.update();
    QSignalSpy finished(task->info().data(), &korv::TaskInfo::finished);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(task->info()->isSuccess());
    EXPECT_EQ(engine.installedVerison(), QVersionNumber(1, 0, 8));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(engine.distro()->fullDistroName(), "trackforge-1.0.8");

    // The next start names the new distribution.
    m_fake.clearCalls();
    ASSERT_TRUE(prepareRun(engine, vio.path()));
    const korv::TaskInfoPtr info(new korv::TaskInfo);
    EXPECT_TRUE(engine.startBackend(info));
    const QList<QStringList> spawns = m_fake.calls("-d");
    ASSERT_EQ(spawns.size(), 1);
    EXPECT_EQ(spawns.at(0).at(1), "trackforge-1.0.8");
}

} // namespace
