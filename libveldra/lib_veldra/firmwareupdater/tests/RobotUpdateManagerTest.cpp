/*
 * Checks the firmware manager's whole flow, from manifest to package on disk, against a local
 * store. The fixture redirects the application data to a temporary home and selects the beta
 * channel before a manager is made. Tests place manifests and packages in the store, start a check
 * and compare the signals, the final state, the local files and the paths requested.
 */
#include <UpdaterTestSupport.h>

#include <firmwareupdater/RobotUpdateManager.h>
#include <updater/JFrogStorage.h>
#include <veldratest/LogCapture.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

using korv::IUpdateManager;
using korv::JFrogStorage;
using korv::RobotUpdateManager;
using veldratest::LogCapture;

namespace {

/// The firmware manager over the real JFrog downloader, against the loopback
/// Artifactory-like store, with the application data in test mode.
class RobotUpdateManagerTest : public korv::test::FileStoreFixture
{
protected:
    void SetUp() override
    {
        FileStoreFixture::SetUp();
        // The test-mode data folder lies below HOME: each test process gets a
        // home of its own, so tests running side by side never share (or
        // wipe) each other's firmware folder.
        m_savedHome = qgetenv("HOME");
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // Has to come before the folder is looked up below, as test mode changes the location that
        // `writableLocation` returns.
        QStandardPaths::setTestModeEnabled(true);
        m_firmwares = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                          .filePath(QStringLiteral("firmwares"));
        // Starts without packages; one left on disk would turn a download into a mere lookup.
        QDir(m_firmwares).removeRecursively();
        // The default channel for these tests; those about the release channel unset the variable
        // themselves.
        qputenv("KorvaneUpdateChannel", "beta");
        startStore(QStringLiteral("artifactory"));
    }

    void TearDown() override
    {
        // Uses the path stored in `SetUp`, so it still names the test folder, whatever the
        // environment says by now.
        QDir(m_firmwares).removeRecursively();
        qunsetenv("KorvaneUpdateChannel");
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", m_savedHome);
    }

    void putManifest(const QString& channel, const QString& version)
    {
        // The "path" entry becomes a folder of the package's location: prefix "firmwares/", path
        // "brenna", version "2.1.0" and the file name give
        // "firmwares/brenna/2.1.0/brenna_2.1.0.swu".
        const QJsonObject manifest{{"version", version}, {"path", "brenna"}, {"notes", QJsonArray{"Fixes"}}};
        putFile(QStringLiteral("firmwares/brenna/update/%1.json").arg(channel),
                QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    }

    // Returns the paths requested since the last call and forgets them, so a test can check one
    // phase after another.
    QStringList requestedPaths()
    {
        QStringList paths;
        for (const auto& record : m_peer->records())
            paths << record.value("path").toString();
        m_peer->clearRecords();
        return paths;
    }

    QTemporaryDir m_home;
    QByteArray m_savedHome;
    QString m_firmwares;
};

TEST_F(RobotUpdateManagerTest, BaseValues)
{
    JFrogStorage storage(&m_manager);
    RobotUpdateManager manager(&storage);
    EXPECT_EQ(RobotUpdateManager::s_defaultChannel, QStringLiteral("release"));
    EXPECT_EQ(manager.moduleName(), QStringLiteral("firmware"));
    // A null current version is what makes a version found in the store count as new.
    EXPECT_TRUE(manager.currentVersion().isNull());
    EXPECT_EQ(manager.serverPathPrefix(), QStringLiteral("firmwares/"));
    EXPECT_EQ(manager.updateJsonServerPath(), QStringLiteral("firmwares/brenna/update/beta.json"));
    // The same manager gives another path after this, so the channel is looked up at each call and
    // not kept from construction; without the variable it is "release".
    qunsetenv("KorvaneUpdateChannel");
    EXPECT_EQ(manager.updateJsonServerPath(), QStringLiteral("firmwares/brenna/update/release.json"));
    EXPECT_EQ(manager.destinationDirLocal(), m_firmwares);
    // Neither an empty text nor one that is no version number is turned down.
    EXPECT_TRUE(manager.isCompatibleVersion(QString()));
    EXPECT_TRUE(manager.isCompatibleVersion(QStringLiteral("not a version")));
}

TEST_F(RobotUpdateManagerTest, ANewerFirmwareIsDownloadedAndEndsTheFlow)
{
    putManifest(QStringLiteral("beta"), QStringLiteral("2.1.0"));
    const QByteArray package(300000, 'f');
    putFile(QStringLiteral("firmwares/brenna/2.1.0/brenna_2.1.0.swu"), package);

    JFrogStorage storage(&m_manager);
    RobotUpdateManager manager(&storage);
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    QSignalSpy downloaded(&manager, &IUpdateManager::downloaded);
    // This one call has to carry the flow to its end: the download is started by the manager, not
    // by the test.
    manager.checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(manager.state(), IUpdateManager::ModuleAvailable);
    EXPECT_EQ(manager.fileName(), QStringLiteral("brenna_2.1.0.swu"));
    const QString local = QDir(m_firmwares).filePath(QStringLiteral("brenna_2.1.0.swu"));
    EXPECT_EQ(manager.filePathLocal(), local);
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), package);
    ASSERT_EQ(downloaded.size(), 1);
    // The fourth argument tells whether the package was already on disk: false for this download,
    // true for the second manager below.
    EXPECT_FALSE(downloaded[0][3].toBool());
    // The manifest is asked for first, as the package's path depends on the version in it. Reading
    // the list also clears it for the next phase.
    EXPECT_EQ(requestedPaths(), (QStringList{"/artifactory/generic-local/firmwares/brenna/update/beta.json",
                                             "/artifactory/generic-local/firmwares/brenna/2.1.0/brenna_2.1.0.swu"}));

    // A package already on disk: only the manifest is asked for.
    RobotUpdateManager again(&storage);
    QSignalSpy finishedAgain(&again, &IUpdateManager::finished);
    QSignalSpy downloadedAgain(&again, &IUpdateManager::downloaded);
    again.checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(finishedAgain.size(), 1, 15000);
    EXPECT_TRUE(finishedAgain[0][0].toBool());
    ASSERT_EQ(downloadedAgain.size(), 1);
    EXPECT_TRUE(downloadedAgain[0][3].toBool());
    EXPECT_EQ(requestedPaths(), QStringList{"/artifactory/generic-local/firmwares/brenna/update/beta.json"});
}

TEST_F(RobotUpdateManagerTest, UpToDateEndsWithoutADownload)
{
    JFrogStorage storage(&m_manager);
    RobotUpdateManager manager(&storage);
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    QSignalSpy states(&manager, &IUpdateManager::stateChanged);
    // No firmware manifest can say "up to date" to a manager without a
    // current version: the answer is given as the base would.
    emit manager.updateChecked(true, true, QStringLiteral("2.1.0"), {});
    // No wait is needed: the manager's own slot runs directly within the emit, so `finished` has
    // been recorded by now.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    // The flow ends without leaving the idle state at any point, not even for a moment.
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(manager.state(), IUpdateManager::Idle);
    // Gives a wrongly started download time to reach the store before the requests are checked.
    QTest::qWait(100);
    EXPECT_TRUE(requestedPaths().isEmpty());
}

TEST_F(RobotUpdateManagerTest, AMissingPackageEndsInError)
{
    // The manifest names version 3.0 but no package is put in the store, so the check succeeds and
    // the download fails.
    putManifest(QStringLiteral("beta"), QStringLiteral("3.0"));
    JFrogStorage storage(&m_manager);
    RobotUpdateManager manager(&storage);
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    manager.checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(manager.state(), IUpdateManager::Error);
    // Nothing may remain under the package's final name, or a later check would take it for a
    // finished download.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_firmwares).filePath(QStringLiteral("brenna_3.0.swu"))));
}

TEST_F(RobotUpdateManagerTest, ARecentCheckOnTheReleaseChannelIsSkipped)
{
    // With the variable unset the manager follows the release channel, whose manifest is put in
    // the store further down.
    qunsetenv("KorvaneUpdateChannel");
    // A last check stored in the future (a clock set back) is too recent even for 0 hours.
    QSettings().setValue(QStringLiteral("lastUpdateNotificationDrone"),
                         QDateTime::currentSecsSinceEpoch() + 2 * 3600);
    JFrogStorage storage(&m_manager);
    RobotUpdateManager manager(&storage);
    LogCapture log;
    manager.checkUpdate();
    // Still idle directly after the call: the skipped check changed no state and gives no
    // `finished`.
    EXPECT_EQ(manager.state(), IUpdateManager::Idle);
    ASSERT_EQ(log.find(QtDebugMsg, QStringLiteral("Skipping update check, not enough time elapsed")).size(), 1);
    EXPECT_EQ(log.find(QtDebugMsg, QStringLiteral("Skipping update check")).first().category,
              QStringLiteral("firmwareupdater.default"));
    QTest::qWait(100);
    EXPECT_TRUE(requestedPaths().isEmpty());

    // A check an hour ago is old enough for an interval of 0 hours.
    putManifest(QStringLiteral("release"), QStringLiteral("1.0"));
    // Moves the stored time from two hours ahead to 3,600 seconds back; the same manager now
    // accepts the check, so it reads the setting again.
    QSettings().setValue(QStringLiteral("lastUpdateNotificationDrone"), QDateTime::currentSecsSinceEpoch() - 3600);
    manager.checkUpdate();
    // The state changes before `checkUpdate` returns. The test stops here and does not wait for
    // the answer.
    EXPECT_EQ(manager.state(), IUpdateManager::DownloadUpdateFile);
}

} // namespace
