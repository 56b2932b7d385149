/*
 * Tests the factory that derives the mapping environment's state from the Windows version and WSL,
 * and that enables or updates WSL through elevated scripts. The constructor determines the state,
 * and setupEnvironmentForMapping moves it: InstallRequired passes through Installing to
 * RebootRequired, KernelUpdateRequired passes through Installing to Ready, and a failure leads
 * back to where it began. Tests therefore arrange the version and the fake "wsl" before building a
 * factory, and choose the behaviour of the fake cmd.exe before calling setup. The scripts and the
 * files they write as results share the folder that scriptsFolder names, so files of an earlier
 * attempt can still lie there.
 */
#include "Wsl2TestSupport.h"

#include <wsl2/Wsl2Exception.h>
#include <wsl2/Wsl2FlightMapperFactory.h>

#include <veldratest/LogCapture.h>

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using korv::Wsl2FlightMapperFactory;
using korv::Wsl2Waits;
using State = korv::EnvForMapping::EnvForMappingState;
namespace Env = korv::EnvForMapping;

namespace {

class Wsl2Factory : public korv::test::Wsl2Test
{
protected:
    void SetUp() override
    {
        Wsl2Test::SetUp();
        // Only the pauses are shortened. The number of kernel polls stays at
        // Wsl2Waits::kernelUpdatePolls, which the kernel update test counts.
        Wsl2Waits::setForTests(Wsl2Waits::FilePoll, 5);
        Wsl2Waits::setForTests(Wsl2Waits::KernelUpdatePoll, 1);
    }

    // Gives the notified states in the order they were emitted, so that a test can compare the
    // whole sequence, the passing Installing included.
    static QList<State> notifications(const QSignalSpy& spy)
    {
        QList<State> states;
        for (const QList<QVariant>& arguments : spy)
            states.append(arguments.at(0).value<State>());
        return states;
    }

    // A missing file reads as empty, which cannot equal an expected script text.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString scriptsFile(const QString& name) { return Wsl2FlightMapperFactory::scriptsFolder().filePath(name); }
};

TEST_F(Wsl2Factory, InitialStateFromTheWindowsVersionAndWsl)
{
    struct Case
    {
        const char* name;
        QByteArray windows;
        QString status;   // null: the fake's default
        QString listing;  // scripted outcome of the availability's listing
        bool wslOnPath;
        State state;
        const char* warning; // the too-old warning's build, or null
    };
    const QString update = korv::testing::FakeWsl::statusAskingForUpdate();
    // The build is the third segment of the version, and WSL2 mapping needs at least 18362:
    // "6.3.9600" gives 9600 and is too old. "10.0" has no third segment and "6.1.0-18-amd64" has
    // "0-18-amd64" there, so both count as build 0. A request for a kernel update has an effect
    // only from build 19041 on, so 19040 is Ready with the same status text.
    const Case cases[] = {
        {"build 18361", "10.0.18361", QString(), "ok", true, Env::KernelIncompatible, "18361"},
        {"build 18362", "10.0.18362", QString(), "ok", true, Env::Ready, nullptr},
        {"Windows 8.1", "6.3.9600", QString(), "ok", true, Env::KernelIncompatible, "9600"},
        {"two segments", "10.0", QString(), "ok", true, Env::KernelIncompatible, "0"},
        {"Linux kernel", "6.1.0-18-amd64", QString(), "ok", true, Env::KernelIncompatible, "0"},
        {"update asked", "10.0.19045", update, "ok", true, Env::KernelUpdateRequired, nullptr},
        {"update asked before 19041 goes unseen", "10.0.19040", update, "ok", true, Env::Ready, nullptr},
        {"wsl fails", "10.0.19045", QString(), "4", true, Env::InstallRequired, nullptr},
        {"wsl missing", "10.0.19045", QString(), "ok", false, Env::InstallRequired, nullptr},
    };
    for (const Case& c : cases) {
        setWindowsVersion(c.windows);
        // Without its status file the fake answers with its default. Otherwise the update request
        // of an earlier case would carry over to the next ones.
        if (c.status.isNull())
            QFile::remove(QDir(m_fake.root()).filePath("status"));
        else
            m_fake.setStatus(c.status);
        m_fake.script("list", {c.listing});
        if (c.wslOnPath)
            m_fake.showOnPath();
        else
            m_fake.hideFromPath();
        m_fake.clearCalls();

        // The capture has to exist before the factory, because the warning is logged during
        // construction.
        veldratest::LogCapture capture;
        Wsl2FlightMapperFactory factory;
        QSignalSpy notified(&factory, &Wsl2FlightMapperFactory::notifyMappingEnvStateChanged);
        EXPECT_EQ(factory.environmentMappingState(), c.state) << c.name;
        // The spy can only be attached once the constructor is done, so this shows that reading
        // the state emits nothing.
        EXPECT_TRUE(notified.isEmpty()) << c.name;
        const auto warnings = capture.find(QtWarningMsg, "[WSL2 status] Windows version is too old for WSL2 mapping:");
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1) << c.name;
            EXPECT_EQ(warnings.at(0).category, "viomapping.wsl2");
            EXPECT_EQ(warnings.at(0).text,
                      QStringLiteral("[WSL2 status] Windows version is too old for WSL2 mapping: %1").arg(c.warning));
            // The version alone settles these cases, so "wsl" is not even called.
            EXPECT_TRUE(m_fake.calls().isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(warnings.isEmpty()) << c.name;
        }
        // Cases that end at the version check never use their scripted listing, so it is removed
        // before the next case.
        QFile::remove(QDir(m_fake.root()).filePath("script/list"));
    }
}

TEST_F(Wsl2Factory, ScriptTexts)
{
    // "-Verb RunAs" makes the outer PowerShell ask for elevation and run the script in a second
    // one. cmd replaces %CD% with its working directory, so the batch file finds the script only
    // when it is run from the scripts folder.
    EXPECT_EQ(Wsl2FlightMapperFactory::createElevationBat("activate_wsl.ps1"),
              "PowerShell -NoProfile -ExecutionPolicy Unrestricted -Command \"& {Start-Process PowerShell "
              "-ArgumentList '-NoProfile -ExecutionPolicy Unrestricted -File \"\"%CD%\\activate_wsl.ps1\"\"' -Verb "
              "RunAs}\";\n");
    // Only the script's name goes into the batch text.
    EXPECT_EQ(Wsl2FlightMapperFactory::createElevationBat("/tmp/wsl_data/update_wsl.ps1"),
              Wsl2FlightMapperFactory::createElevationBat("activate_wsl.ps1")
                  .replace("activate_wsl.ps1", "update_wsl.ps1"));
    // The marker file is written before any other work, so it shows that elevation was granted
    // even if enabling fails afterwards. The last command writes the feature's state to the result
    // file.
    EXPECT_EQ(Wsl2FlightMapperFactory::createActivateWslPs1("C:/t/wsl_data/admin.txt", "C:/t/wsl_data/activate_wsl.txt"),
              "\"User granted admin rights\" > \"C:/t/wsl_data/admin.txt\"\n"
              "Enable-WindowsOptionalFeature -Online -NoRestart -FeatureName $(\"VirtualMachinePlatform\", "
              "\"Microsoft-Windows-Subsystem-Linux\")\n"
              "dism.exe /online /enable-feature /featurename:VirtualMachinePlatform /all /norestart\n"
              "Get-WindowsOptionalFeature -Online -FeatureName Microsoft-Windows-Subsystem-Linux > "
              "\"C:/t/wsl_data/activate_wsl.txt\"\n");
    // The update script has marker and result files of its own, so its outcome cannot be mixed up
    // with that of the activation.
    EXPECT_EQ(Wsl2FlightMapperFactory::createUpdateWslPs1("C:/t/wsl_data/update_admin.txt",
                                                          "C:/t/wsl_data/update_wsl.txt"),
              "\"User granted admin rights\" > \"C:/t/wsl_data/update_admin.txt\"\n"
              "echo \"\"\n"
              "echo \"\"\n"
              "echo \"     Lumeris is updating the mapping engine from the internet...\"\n"
              "echo \"\"\n"
              "echo \"  (This can take up to 1 minute depending on your internet connection)\"\n"
              "wsl.exe --update > \"C:/t/wsl_data/update_wsl.txt\"\n");
}

TEST_F(Wsl2Factory, EnablingWslBySetupOutcome)
{
    struct Case
    {
        const char* mode;
        bool result;
        QList<State> notified;
    };
    // Even a successful run does not end in Ready, because the enabled features need a restart
    // first. After a failure the state is InstallRequired again, which allows another attempt.
    const Case cases[] = {
        {"enabled", true, {Env::Installing, Env::RebootRequired}},
        {"pending", false, {Env::Installing, Env::InstallRequired}},
        {"nostate", false, {Env::Installing, Env::InstallRequired}},
        {"noresult", false, {Env::Installing, Env::InstallRequired}},
        {"refused", false, {Env::Installing, Env::InstallRequired}},
    };
    for (const Case& c : cases) {
        m_fake.hideFromPath();
        Wsl2FlightMapperFactory factory;
        ASSERT_EQ(factory.environmentMappingState(), Env::InstallRequired);
        // Hiding takes cmd.exe off the path as well as "wsl", so it is undone before setup has to
        // launch the batch file.
        m_fake.showOnPath();
        m_fake.setCmdMode(c.mode);
        m_fake.clearCalls();
        QSignalSpy notified(&factory, &Wsl2FlightMapperFactory::notifyMappingEnvStateChanged);
        EXPECT_EQ(factory.setupEnvironmentForMapping(), c.result) << c.mode;
        EXPECT_EQ(notifications(notified), c.notified) << c.mode;
        EXPECT_EQ(factory.environmentMappingState(), c.notified.last()) << c.mode;

        const QString folder = Wsl2FlightMapperFactory::scriptsFolder().absolutePath();
        // A recorded call starts with the working directory, followed by the arguments. The batch
        // file is named relative to that directory, and its %CD% depends on it too.
        EXPECT_EQ(m_fake.cmdCalls(), QList<QStringList>({{folder, "/c", ".\\launch_elevated_ps.bat"}})) << c.mode;
        EXPECT_TRUE(m_fake.calls().isEmpty()) << c.mode;
        EXPECT_EQ(QString::fromUtf8(readFile(scriptsFile("launch_elevated_ps.bat"))),
                  Wsl2FlightMapperFactory::createElevationBat("activate_wsl.ps1"));
        // The result paths are absolute, so the script writes to the right files whatever
        // directory the elevated shell starts in.
        EXPECT_EQ(QString::fromUtf8(readFile(scriptsFile("activate_wsl.ps1"))),
                  Wsl2FlightMapperFactory::createActivateWslPs1(folder + "/admin.txt", folder + "/activate_wsl.txt"));
    }
}

TEST_F(Wsl2Factory, AnAdminMarkerFromAnEarlierAttemptDoesNotCount)
{
    m_fake.hideFromPath();
    Wsl2FlightMapperFactory factory;
    m_fake.showOnPath();
    // What an earlier, granted attempt left behind.
    ASSERT_TRUE(QDir().mkpath(Wsl2FlightMapperFactory::scriptsFolder().path()));
    for (const char* name : {"admin.txt", "activate_wsl.txt"}) {
        QFile file(scriptsFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both files get a text that reads as success, so a setup that did not remove them first
        // would take the refused run for an enabled one.
        file.write("State : Enabled\n");
    }
    m_fake.setCmdMode("refused");
    EXPECT_FALSE(factory.setupEnvironmentForMapping());
    EXPECT_EQ(factory.environmentMappingState(), Env::InstallRequired);
    // A refused run writes no marker, so the file can only be missing if setup deleted the old
    // one.
    EXPECT_FALSE(QFile::exists(scriptsFile("admin.txt")));
}

TEST_F(Wsl2Factory, SetupDoesNothingInTheOtherStates)
{
    // Ready, then RebootRequired after an enabling, and KernelIncompatible.
    {
        Wsl2FlightMapperFactory ready;
        ASSERT_EQ(ready.environmentMappingState(), Env::Ready);
        QSignalSpy notified(&ready, &Wsl2FlightMapperFactory::notifyMappingEnvStateChanged);
        EXPECT_TRUE(ready.setupEnvironmentForMapping());
        EXPECT_TRUE(notified.isEmpty());
    }
    {
        m_fake.hideFromPath();
        Wsl2FlightMapperFactory factory;
        m_fake.showOnPath();
        // No mode is set here, so the fake cmd.exe acts in its default one, which enables WSL.
        ASSERT_TRUE(factory.setupEnvironmentForMapping());
        ASSERT_EQ(factory.environmentMappingState(), Env::RebootRequired);
        m_fake.clearCalls();
        QSignalSpy notified(&factory, &Wsl2FlightMapperFactory::notifyMappingEnvStateChanged);
        // While a restart is pending, setup succeeds without launching the script a second time.
        EXPECT_TRUE(factory.setupEnvironmentForMapping());
        EXPECT_TRUE(notified.isEmpty());
        EXPECT_TRUE(m_fake.cmdCalls().isEmpty());
    }
    {
        setWindowsVersion("6.3.9600");
        Wsl2FlightMapperFactory old;
        QSignalSpy notified(&old, &Wsl2FlightMapperFactory::notifyMappingEnvStateChanged);
        // True does not mean that mapping can run: the state is still KernelIncompatible, so a
        // caller has to read the state as well.
        EXPECT_TRUE(old.setupEnvironmentForMapping());
        EXPECT_TRUE(notified.isEmpty());
        EXPECT_EQ(old.environmentMappingState(), Env::KernelIncompatible);
    }
    // The calls were last cleared in the restart block, so this covers the old Windows version
    // too.
    EXPECT_TRUE(m_fake.cmdCalls().isEmpty());
}

TEST_F(Wsl2Factory, KernelUpdate)
{
    struct Case
    {
        const char* mode;
        bool result;
        QList<State> notified;
        int statusQueries; // after the script ran
    };
    // In "stale" the script runs but the status goes on asking for the update, so the factory
    // polls up to its limit and gives up. In "refused" it gives up without asking for the status
    // at all.
    const Case cases[] = {
        // The first poll finds the status cleared: no pause, one query.
        {"update", true, {Env::Installing, Env::Ready}, 1},
        {"stale", false, {Env::Installing, Env::KernelUpdateRequired}, Wsl2Waits::kernelUpdatePolls},
        {"refused", false, {Env::Installing, Env::KernelUpdateRequired}, 0},
    };
    for (const Case& c : cases) {
        // Set again for each case, because a successful update clears the request.
        m_fake.setStatus(korv::testing::FakeWsl::statusAskingForUpdate());
        Wsl2FlightMapperFactory factory;
        ASSERT_EQ(factory.environmentMappingState(), Env::KernelUpdateRequired);
        m_fake.setCmdMode(c.mode);
        // The constructor has already asked for the status, and that query must not count among
        // those made after the script.
        m_fake.clearCalls();
        QSignalSpy notified(&factory, &Wsl2FlightMapperFactory::notifyMappingEnvStateChanged);
        EXPECT_EQ(factory.setupEnvironmentForMapping(), c.result) << c.mode;
        EXPECT_EQ(notifications(notified), c.notified) << c.mode;
        EXPECT_EQ(m_fake.calls("--status").size(), c.statusQueries) << c.mode;
        const QString folder = Wsl2FlightMapperFactory::scriptsFolder().absolutePath();
        EXPECT_EQ(m_fake.cmdCalls(), QList<QStringList>({{folder, "/c", ".\\launch_elevated_update_ps.bat"}}));
        EXPECT_EQ(QString::fromUtf8(readFile(scriptsFile("update_wsl.ps1"))),
                  Wsl2FlightMapperFactory::createUpdateWslPs1(folder + "/update_admin.txt", folder + "/update_wsl.txt"));
    }
}

TEST_F(Wsl2Factory, ScriptThatDoesNotStartOrDoesNotEnd)
{
    // Keeps the "hang" attempt short, as setup waits this long for the script to end.
    Wsl2Waits::setForTests(Wsl2Waits::ScriptEnd, 300);
    m_fake.hideFromPath();
    Wsl2FlightMapperFactory factory;
    veldratest::LogCapture capture;
    // No cmd.exe at all.
    EXPECT_FALSE(factory.setupEnvironmentForMapping());
    EXPECT_EQ(capture.find(QtDebugMsg, "[WSL activation] Script start timed out.").size(), 1);
    m_fake.showOnPath();
    m_fake.setCmdMode("hang");
    EXPECT_FALSE(factory.setupEnvironmentForMapping());
    EXPECT_EQ(capture.find(QtDebugMsg, "[WSL activation] Script execution timed out.").size(), 1);
    // The capture spans both attempts. Each logs its own cause, a failed start or a missing end,
    // and then this common line.
    EXPECT_EQ(capture.find(QtDebugMsg, "[WSL activation] Unable to execute bat script").size(), 2);
    EXPECT_EQ(factory.environmentMappingState(), Env::InstallRequired);
}

TEST_F(Wsl2Factory, BackendIdAndReadinessInEveryState)
{
    m_fake.setStatus(korv::testing::FakeWsl::statusAskingForUpdate());
    Wsl2FlightMapperFactory factory;
    ASSERT_EQ(factory.environmentMappingState(), Env::KernelUpdateRequired);
    // The calls are cleared just before the readiness query, so a recorded call can only come from
    // that query and not from construction or setup.
    const auto check = [&](bool ready) {
        EXPECT_EQ(factory.mappingBackendId(), "wsl");
        EXPECT_TRUE(factory.automaticEnvironmentSetupAvailable());
        m_fake.clearCalls();
        EXPECT_EQ(factory.mappingBackendReady(), ready);
        EXPECT_FALSE(m_fake.calls().isEmpty()); // asked anew at every call
    };
    check(false);
    m_fake.setCmdMode("update");
    ASSERT_TRUE(factory.setupEnvironmentForMapping());
    ASSERT_EQ(factory.environmentMappingState(), Env::Ready);
    check(true);
    // Readiness never changes the stored state.
    m_fake.hideFromPath();
    EXPECT_FALSE(factory.mappingBackendReady());
    EXPECT_EQ(factory.environmentMappingState(), Env::Ready);
    // The state is taken from the version found at construction, so this has to come before the
    // second factory is built.
    setWindowsVersion("6.3.9600");
    Wsl2FlightMapperFactory old;
    // The id and the offer of an automatic setup do not depend on the state: they are the same on
    // a Windows version that is too old.
    EXPECT_EQ(old.mappingBackendId(), "wsl");
    EXPECT_TRUE(old.automaticEnvironmentSetupAvailable());
}

} // namespace
