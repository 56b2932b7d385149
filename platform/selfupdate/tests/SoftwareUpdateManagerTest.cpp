// The application's own update: checked and kept, never run.
#include <selfupdate/SoftwareUpdateManager.h>

#include <coretools/AppInfo.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <peers/TemporarySettings.h>
#include <updaterfakes/TestStorageDownloader.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using korv::IUpdateManager;
using korv::SoftwareUpdateManager;

// A release that would leave a mark beside itself if anything ran it.
const QByteArray releaseBytes = "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n";

// One published release and the outcome a check must have. "downloaded" and "succeeds" are
// separate because a check can succeed without fetching anything, as with the version already
// running.
struct UpdateCase
{
    const char* name;
    QString version;
    QString sha256; // "good", "bad" or empty (none given)
    bool downloaded;
    bool succeeds;
};

// Points XDG_DATA_HOME at a temporary folder, from which the manager's destination folder is
// expected to follow. GoogleTest builds a new fixture for each case, so no case sees another's
// settings or downloads.
class SoftwareUpdate : public ::testing::TestWithParam<UpdateCase>
{
protected:
    using TestStorageDownloaderPtr = std::unique_ptr<korv::TestStorageDownloader>;

    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid() && m_data.isValid());
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_oldDataHome); }

    // Lays out the store as the manager expects it: the manifest, then the archive in a folder
    // named after the version. For "../../99.0.3" the archive's path runs through a folder
    // "lumeris_.." that does not exist, so on Unix it cannot be opened and the manifest stands
    // alone; hence plain ifs here instead of assertions.
    void publish(const TestStorageDownloaderPtr& store, const UpdateCase& update)
    {
        QJsonObject manifest{{"version", update.version},
                             {"path", "lumeris/releases"},
                             {"notes", QJsonArray{"Faster imports"}}};
        if (!update.sha256.isEmpty()) {
            // The "bad" digest is a well-formed SHA-256 of other bytes, so it can fail by
            // comparison but not by its form.
            const QByteArray digest = QCryptographicHash::hash(
                update.sha256 == QLatin1String("good") ? releaseBytes : QByteArray("other"),
                QCryptographicHash::Sha256);
            manifest.insert("sha256", QString::fromLatin1(digest.toHex()));
        }
        const QDir root(store->folder());
        root.mkpath("lumeris/update");
        QFile manifestFile(root.filePath("lumeris/update/release.json"));
        ASSERT_TRUE(manifestFile.open(QIODevice::WriteOnly));
        manifestFile.write(QJsonDocument(manifest).toJson());
        const QString folder = QStringLiteral("lumeris/releases/%1").arg(update.version);
        if (root.mkpath(folder)) {
            QFile release(root.filePath(folder + QStringLiteral("/lumeris_%1.tar.gz").arg(update.version)));
            if (release.open(QIODevice::WriteOnly)) {
                release.write(releaseBytes);
                release.close();
                // With the "#!" line in releaseBytes, this makes the stored file a script that can
                // really be started.
                release.setPermissions(release.permissions() | QFileDevice::ExeOwner);
            }
        }
    }

    korv::testing::TemporarySettings m_settings{QStringLiteral("SelfUpdateTests")};
    QTemporaryDir m_data;
    QByteArray m_oldDataHome;
};

TEST_P(SoftwareUpdate, DownloadsAndChecksButNeverRuns)
{
    const UpdateCase& update = GetParam();
    QNetworkAccessManager network;
    // The store and the centre are declared before the manager, so they are destroyed after it.
    auto store = std::make_unique<korv::TestStorageDownloader>(&network, nullptr);
    publish(store, update);
    korv::NotificationCenter center;
    SoftwareUpdateManager manager(store.get());
    manager.setNotificationCenter(&center);
    // The spies are connected before the check starts, so a signal sent from within checkUpdate is
    // counted too.
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    QSignalSpy installed(&manager, &IUpdateManager::installed);

    manager.checkUpdate();
    // wait() sees only signals sent after it is called, so the count is looked at first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_EQ(finished.first().first().toBool(), update.succeeds);

    const QString kept = manager.destinationDirLocal() + QStringLiteral("/lumeris_%1.tar.gz").arg(update.version);
    // Shows that the changed data home took effect and the test does not write to the user's real
    // folder.
    EXPECT_TRUE(manager.destinationDirLocal().startsWith(m_data.path())) << qPrintable(manager.destinationDirLocal());
    EXPECT_EQ(QFile::exists(kept), update.downloaded) << qPrintable(kept);
    if (update.downloaded) {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), releaseBytes);
        // An assertion, because first() below needs a list that is not empty.
        ASSERT_EQ(center.notifications().size(), 1);
        EXPECT_EQ(center.notifications().first()->data().title().toStdString(), "Update available");
        EXPECT_TRUE(center.notifications().first()->data().message().contains(update.version));

        // Asked to install, the manager refuses: nothing downloaded is run.
        manager.install();
        EXPECT_EQ(installed.count(), 0);
    } else {
        EXPECT_TRUE(center.notifications().isEmpty());
    }
    // The script leaves its mark in its own folder, so a run of the kept archive would show beside
    // it.
    EXPECT_FALSE(QFile::exists(QFileInfo(kept).absolutePath() + QStringLiteral("/ran")));
    EXPECT_EQ(installed.count(), 0);
}

// The first two keep the file, with and without a digest. The next two fail on the digest and on
// the slashes in the version. The last is not newer than the application, so the check succeeds
// with nothing to fetch.
INSTANTIATE_TEST_SUITE_P(
    Releases, SoftwareUpdate,
    ::testing::Values(UpdateCase{"NewerWithChecksum", "99.0.0", "good", true, true},
                      UpdateCase{"NewerWithoutChecksum", "99.0.1", "", true, true},
                      UpdateCase{"ChecksumDiffers", "99.0.2", "bad", false, false},
                      UpdateCase{"VersionClimbsOut", "../../99.0.3", "good", false, false},
                      UpdateCase{"SameVersion", korv::AppInfo::versionString(), "good", false, true}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

} // namespace
