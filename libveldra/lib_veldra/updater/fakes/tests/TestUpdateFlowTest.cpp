/*
 * Tests the file-based storage downloader alone and then the update manager running on top of it.
 * A test writes files into the downloader's temporary folder, starts a call and spins the event
 * loop until a signal or state shows the result, since replies arrive asynchronously. Flow tests
 * put a manifest and, where needed, a module into that folder, then check, download and install in
 * that order. Their fixture switches on Qt's test mode under a temporary home and switches it off
 * again, because the last test needs it off.
 */
#include <updaterfakes/TestStorageDownloader.h>
#include <updaterfakes/TestUpdateManager.h>

#include <veldratest/LogCapture.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using korv::IUpdateManager;
using korv::TestStorageDownloader;
using korv::TestUpdateManager;

namespace {

// Makes the parent folders first, as opening a file for writing does not create them. Returns
// false when the file cannot be opened or is written short, so callers can assert on it.
bool putFile(const QString& folder, const QString& relative, const QByteArray& content)
{
    const QString path = QDir(folder).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// One path and its expected outcome. With `requested` false the path must be refused before any
// GET is made, and the refusal still counts as a download error.
struct DownloadCase
{
    const char* name;
    const char* path;
    bool requested;  // requestCreated once (else never)
    bool downloaded; // fileDownloaded (else downloadError)
};

class StorageDownloads : public ::testing::TestWithParam<DownloadCase>
{
};

TEST_P(StorageDownloads, LocalStoreOverFileUrls)
{
    const DownloadCase& c = GetParam();
    QNetworkAccessManager network;
    TestStorageDownloader downloader(&network, nullptr);
    ASSERT_TRUE(QFileInfo(downloader.folder()).isDir());
    // The length is given because the content starts with a zero byte, and a plain C string would
    // end there. Three control bytes, a space and "module" make 10.
    ASSERT_TRUE(putFile(downloader.folder(), QStringLiteral("dir/present.bin"), QByteArray("\0\1\2 module", 10)));
    QSignalSpy requested(&downloader, &TestStorageDownloader::requestCreated);
    QSignalSpy done(&downloader, &korv::IStorageDownloader::fileDownloaded);
    QSignalSpy failed(&downloader, &korv::IStorageDownloader::downloadError);

    downloader.downloadFile(QString::fromLatin1(c.path));
    // `requestCreated` is emitted directly while the request is made, so the count is final as
    // soon as the call returns, before any event loop runs.
    EXPECT_EQ(requested.size(), c.requested ? 1 : 0) << "within the call";
    // A refused path gets no wait: its error must already have been signalled when `downloadFile`
    // returned.
    if (c.requested) {
        QElapsedTimer clock;
        clock.start();
        while (done.isEmpty() && failed.isEmpty() && clock.elapsed() < 5000)
            QTest::qWait(10);
    }
    EXPECT_EQ(requested.size(), c.requested ? 1 : 0);
    // Exactly one outcome, so a download that both succeeds and fails, or never answers within 5
    // seconds, is caught here.
    ASSERT_EQ(done.size() + failed.size(), 1);
    EXPECT_EQ(done.size(), c.downloaded ? 1 : 0);
    if (c.downloaded) {
        EXPECT_EQ(done.at(0).at(1).toByteArray(), QByteArray("\0\1\2 module", 10));
    }
}

// The absolute case names a file that does exist below the folder once the slash is dropped, so
// its refusal is due to the form of the path and not to a missing file.
INSTANTIATE_TEST_SUITE_P(TestStorageDownloader, StorageDownloads,
                         ::testing::Values(DownloadCase{"present", "dir/present.bin", true, true},
                                           DownloadCase{"missing", "dir/missing.bin", true, false},
                                           DownloadCase{"empty", "", false, false},
                                           DownloadCase{"absolute", "/dir/present.bin", false, false}),
                         [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

TEST(TestStorageDownloader, FolderLivesAsLongAsTheObject)
{
    QNetworkAccessManager network;
    QString folder;
    {
        // The inner scope ends both downloaders. The folder holds a file at that point, so the
        // check after the scope also shows that a folder with content is removed.
        TestStorageDownloader downloader(&network, nullptr);
        folder = downloader.folder();
        ASSERT_TRUE(putFile(folder, QStringLiteral("a"), "x"));
        TestStorageDownloader other(&network, nullptr);
        EXPECT_NE(other.folder(), folder);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

/// A home of this process's own: the application's settings find their
/// folder once per process, so every test of the process shares it.
const QTemporaryDir& processHome()
{
    static const QTemporaryDir home;
    return home;
}

/// The real update flow over the local store, with the application's
/// settings in Qt's test mode below a home of this process's own.
class TestUpdateFlow : public ::testing::Test
{
protected:
    // The old home is kept for `TearDown`. HOME must point to the temporary folder before settings
    // are used, because on Unix Qt's test mode places them in `.qttest` below the home.
    void SetUp() override
    {
        ASSERT_TRUE(processHome().isValid());
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(processHome().path()));
        QCoreApplication::setOrganizationName(QStringLiteral("VeldraTests"));
        QCoreApplication::setApplicationName(QStringLiteral("updaterfakes_tests"));
        QStandardPaths::setTestModeEnabled(true);
    }
    // Undoes `SetUp` for the process, not just the fixture: environment and test mode are global,
    // and the test outside test mode asserts that the mode is off.
    void TearDown() override
    {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", m_savedHome);
    }

    void putManifest(const QString& version)
    {
        // The manifest's path and version, with the file name, make up the module's place in the
        // store: "tools", "2.1.0" and "file.txt" give tools/2.1.0/file.txt.
        const QJsonObject manifest{{"version", version}, {"path", "tools"}, {"notes", QJsonArray{"Faster", "Fixes"}}};
        ASSERT_TRUE(putFile(m_downloader.folder(), QStringLiteral("update.json"),
                            QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
    }

    QByteArray m_savedHome;
    // Declared before the downloader, which takes its address, and therefore destroyed after it.
    QNetworkAccessManager m_network;
    TestStorageDownloader m_downloader{&m_network, nullptr};
};

// Polls every 10 ms for about 5 seconds, and `qWait` processes events meanwhile so replies can
// arrive. The condition is asked once more at the end, so a change during the last wait still
// counts.
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
        QTest::qWait(10);
    return condition();
}

TEST_F(TestUpdateFlow, ChecksDownloadsAndInstallsThroughTheLocalStore)
{
    putManifest(QStringLiteral("2.1.0"));
    ASSERT_TRUE(putFile(m_downloader.folder(), QStringLiteral("tools/2.1.0/file.txt"), "module body"));
    TestUpdateManager manager(&m_downloader, QStringLiteral("tools"), QVersionNumber(2, 0, 0), nullptr);
    QSignalSpy requested(&m_downloader, &TestStorageDownloader::requestCreated);
    QSignalSpy checked(&manager, &IUpdateManager::updateChecked);
    QSignalSpy downloaded(&manager, &IUpdateManager::downloaded);
    QSignalSpy installed(&manager, &IUpdateManager::installed);

    // Whole seconds, taken before the check, so the stored time may be equal and is compared with
    // "at least".
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    manager.checkUpdate();
    // Error also ends the wait, so a failed check does not use up the full 5 seconds.
    ASSERT_TRUE(waitUntil([&] { return !checked.isEmpty() || manager.state() == IUpdateManager::Error; }));
    // The manifest's 2.1.0 is newer than the current 2.0.0, so the manager is not up to date.
    EXPECT_EQ(checked.at(0).at(0).toBool(), false);
    EXPECT_EQ(checked.at(0).at(1).toBool(), true);
    EXPECT_EQ(checked.at(0).at(2).toString(), QStringLiteral("2.1.0"));
    EXPECT_EQ(checked.at(0).at(3).toStringList(), (QStringList{QStringLiteral("Faster"), QStringLiteral("Fixes")}));
    EXPECT_EQ(manager.filePathOnServer(), QStringLiteral("tools/2.1.0/file.txt"));
    EXPECT_EQ(requested.size(), 1);

    // The time went into the test-mode settings, below this test's home.
    QSettings settings;
    EXPECT_TRUE(settings.fileName().startsWith(processHome().path() + QStringLiteral("/.qttest/"))) << qPrintable(settings.fileName());
    EXPECT_GE(settings.value(QLatin1String(TestUpdateManager::settingsKey)).toLongLong(), before);

    manager.download();
    ASSERT_TRUE(waitUntil([&] { return !downloaded.isEmpty() || manager.state() == IUpdateManager::Error; }));
    const QString local = QDir(manager.destinationDirLocal()).filePath(QStringLiteral("file.txt"));
    EXPECT_EQ(downloaded.at(0).at(0).toString(), local);
    EXPECT_FALSE(downloaded.at(0).at(3).toBool());
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("module body"));
    // One request for the manifest and one for the module; installing is not expected to need
    // another.
    EXPECT_EQ(requested.size(), 2);

    manager.install();
    // Checked without a wait: the install must be complete when the call returns.
    EXPECT_EQ(manager.state(), IUpdateManager::ModuleInstalled);
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed.at(0).at(0).toString(), local);
    EXPECT_EQ(installed.at(0).at(1).toString(), QStringLiteral("2.1.0"));
}

TEST_F(TestUpdateFlow, MissingModuleEndsInError)
{
    // Only the manifest is stored. The check therefore succeeds, as 3.0 is newer than 2, and the
    // failure comes from the download of the absent module.
    putManifest(QStringLiteral("3.0"));
    TestUpdateManager manager(&m_downloader, QStringLiteral("tools"), QVersionNumber(2), nullptr);
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    manager.checkUpdate();
    ASSERT_TRUE(waitUntil([&] { return manager.state() == IUpdateManager::UpdateFileAvailable; }));
    manager.download();
    ASSERT_TRUE(waitUntil([&] { return manager.state() == IUpdateManager::Error; }));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // A failed download must leave nothing under the final name.
    EXPECT_FALSE(QFileInfo::exists(QDir(manager.destinationDirLocal()).filePath(QStringLiteral("file.txt"))));
}

TEST_F(TestUpdateFlow, EveryVersionIsCompatibleAndEachManagerHasItsOwnFolder)
{
    TestUpdateManager one(&m_downloader, QStringLiteral("tools"), QVersionNumber(1), nullptr);
    TestUpdateManager two(&m_downloader, QStringLiteral("tools"), QVersionNumber(1), nullptr);
    EXPECT_NE(one.destinationDirLocal(), two.destinationDirLocal());
    EXPECT_TRUE(QFileInfo(one.destinationDirLocal()).isDir());
    EXPECT_EQ(one.updateJsonServerPath(), QStringLiteral("update.json"));
    EXPECT_EQ(one.fileName(), QStringLiteral("file.txt"));
    // Older, newer, empty and unparsable versions are all accepted.
    for (const char* version : {"0.1", "99.0.0", "", "not a version"})
        EXPECT_TRUE(one.isCompatibleVersion(QString::fromLatin1(version))) << version;
}

// A plain `TEST` without the fixture, so nothing switches test mode on. Version 9.0 against the
// current 1 would otherwise be an update, which leaves the mode as the reason for the refusal.
TEST(TestUpdateManagerOutsideTestMode, RefusesTheManifestAndWritesNoSettings)
{
    ASSERT_FALSE(QStandardPaths::isTestModeEnabled());
    QNetworkAccessManager network;
    TestStorageDownloader downloader(&network, nullptr);
    const QJsonObject manifest{{"version", "9.0"}, {"path", "tools"}, {"notes", QJsonArray{}}};
    ASSERT_TRUE(putFile(downloader.folder(), QStringLiteral("update.json"), QJsonDocument(manifest).toJson()));
    TestUpdateManager manager(&downloader, QStringLiteral("tools"), QVersionNumber(1), nullptr);
    QSignalSpy checked(&manager, &IUpdateManager::updateChecked);
    // Installed before the check so that the warning is captured; exactly one is expected.
    veldratest::LogCapture log;
    manager.checkUpdate();
    ASSERT_TRUE(waitUntil([&] { return manager.state() == IUpdateManager::Error; }));
    EXPECT_TRUE(checked.isEmpty());
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Manifest refused")).size(), 1) << qPrintable(log.texts().join('\n'));
    EXPECT_TRUE(manager.latestVersion().isEmpty());
}

} // namespace
