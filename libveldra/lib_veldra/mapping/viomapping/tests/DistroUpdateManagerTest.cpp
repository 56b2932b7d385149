/*
 * Runs updates of a WSL distribution from manifest to removal of the old version, against a file
 * store and a scripted `wsl` command. A test registers the previous distribution, publishes a
 * version, runs the update and then compares the commands issued, the distributions left, the
 * paths requested and the log lines. The order matters: store and script have to be ready before
 * `checkUpdate`, and signal spies have to be attached before it too.
 */
#include "Wsl2TestSupport.h"

#include <wsl2/DistroUpdateManager.h>
#include <wsl2/Wsl2MapperUtils.h>

#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>
#include <processrunner/ProcessRunner.h>
#include <tasks/Task.h>
#include <updater/AzureStorage.h>
#include <veldratest/LogCapture.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using korv::DistroUpdateManager;
using korv::IUpdateManager;
using korv::Wsl2MapperUtils;
using korv::Wsl2Waits;

namespace {

// Keeps the manager and its downloader as members, so a test can still ask for the manager's state
// after `runUpdate` has returned.
class DistroUpdate : public korv::test::Wsl2StoreTest
{
protected:
    std::unique_ptr<DistroUpdateManager> makeManager(const QVersionNumber& current)
    {
        // The manager gets the downloader as a bare pointer, and each call here replaces it, so a
        // manager from an earlier call must not start another update.
        m_downloader = std::make_unique<korv::AzureStorage>(&m_network);
        return std::make_unique<DistroUpdateManager>("mapping engine", current, QVersionNumber(1, 0),
                                                     m_downloader.get());
    }

    struct Outcome
    {
        // True when `finished` came within the 20 seconds; when false, `success` is false as well
        // and says nothing about the update.
        bool ended = false;
        bool success = false;
        int installed = 0;
        QString image; // where the image was downloaded to
    };

    // Runs one whole update from the current version to its end.
    Outcome runUpdate(const QVersionNumber& current)
    {
        m_manager = makeManager(current);
        QSignalSpy finished(m_manager.get(), &IUpdateManager::finished);
        QSignalSpy downloaded(m_manager.get(), &IUpdateManager::downloaded);
        QSignalSpy installed(m_manager.get(), &IUpdateManager::installed);
        m_manager->checkUpdate();
        Outcome outcome;
        // `wait` counts only signals emitted after it begins, so the update has to finish in the
        // event loop, not inside `checkUpdate`.
        outcome.ended = finished.wait(20000);
        // The check of `ended` comes first because `finished.at(0)` does not exist when the wait
        // ran out.
        outcome.success = outcome.ended && finished.at(0).at(0).toBool();
        outcome.installed = int(installed.count());
        // Without a `downloaded` signal the path stays empty, which tests use as the sign that no
        // image was fetched.
        if (!downloaded.isEmpty())
            outcome.image = downloaded.at(0).at(0).toString();
        return outcome;
    }

    // Declared before the manager, so it is destroyed after the manager that points to it.
    std::unique_ptr<korv::AzureStorage> m_downloader;
    std::unique_ptr<DistroUpdateManager> m_manager;
};

TEST_F(DistroUpdate, PathsNamesAndCompatibility)
{
    const auto manager = makeManager(QVersionNumber(1, 0, 3));
    EXPECT_EQ(manager->updateJsonServerPath(), "modules/trackforge/1.0/update.json");
    EXPECT_EQ(manager->compatibilityVersion(), QVersionNumber(1, 0));
    // The path uses just the first two parts of the compatibility version: 2.3.9 gives 2.3, and a
    // null version gives 0.0. No download takes place, so a null downloader is enough.
    DistroUpdateManager other("m", QVersionNumber(), QVersionNumber(2, 3, 9), nullptr);
    EXPECT_EQ(other.updateJsonServerPath(), "modules/trackforge/2.3/update.json");
    DistroUpdateManager empty("m", QVersionNumber(), QVersionNumber(), nullptr);
    EXPECT_EQ(empty.updateJsonServerPath(), "modules/trackforge/0.0/update.json");

    struct Case
    {
        const char* version;
        bool compatible;
    };
    const Case cases[] = {{"1.0.7", true}, {"1", true},      {"1.0", true},   {"1.1.0", false},
                          {"2.0.0", false}, {"0.0.1", false}, {"", false},     {"1.0.7.3", true},
                          {"1.0.9-rc1", false}, {"1.0.9a", false}, {"1.0.", false}, {"v1.0.9", false}};
    for (const Case& c : cases)
        EXPECT_EQ(manager->isCompatibleVersion(c.version), c.compatible) << c.version;
}

TEST_F(DistroUpdate, WholeUpdateThroughTheFileStore)
{
    installPrevious("1.0.3");
    const QByteArray image = backendImage("1.0.8");
    ASSERT_FALSE(image.isEmpty());
    publish("1.0.8", image, sha256(image));

    veldratest::LogCapture capture;
    const auto manager = makeManager(QVersionNumber(1, 0, 3));
    QSignalSpy downloaded(manager.get(), &IUpdateManager::downloaded);
    QSignalSpy installed(manager.get(), &IUpdateManager::installed);
    QSignalSpy finished(manager.get(), &IUpdateManager::finished);
    QElapsedTimer sinceDownload;
    // The start value -1 cannot come from counting, so the later comparison with 0 also proves
    // that the `downloaded` handler ran. `pause` works the same way.
    int importsAtDownload = -1;
    QObject::connect(manager.get(), &IUpdateManager::downloaded, [&] {
        sinceDownload.start();
        importsAtDownload = int(m_fake.calls("--import").size());
    });
    qint64 pause = -1;
    QObject::connect(manager.get(), &IUpdateManager::installed, [&] { pause = sinceDownload.elapsed(); });

    manager->checkUpdate();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    ASSERT_EQ(downloaded.count(), 1);
    ASSERT_EQ(installed.count(), 1);
    EXPECT_EQ(installed.at(0).at(1).toString(), "1.0.8");
    // The installation waited for the pause after the download.
    EXPECT_EQ(importsAtDownload, 0);
    // The clock runs from `downloaded` to `installed`, so it covers the pause and the import
    // together; hence a lower bound and no upper one.
    EXPECT_GE(pause, 290);
    EXPECT_EQ(manager->fileName(), "trackforge-1.0.8.tar");
    EXPECT_EQ(manager->state(), IUpdateManager::ModuleInstalled);
    EXPECT_TRUE(manager->updateTask()->info()->isSuccess());

    const QString image108 = downloaded.at(0).at(0).toString();
    const QString folder108 = Wsl2MapperUtils::distroFolderPath("1.0.8");
    // The order is part of the check: the new version is imported before the old one is
    // unregistered, so a failed import leaves a working distribution. A listing follows each of
    // the two steps.
    EXPECT_EQ(m_fake.calls(), (QList<QStringList>{{"--import", "trackforge-1.0.8", folder108, image108},
                                                  {"--list", "--quiet"},
                                                  {"--unregister", "trackforge-1.0.3"},
                                                  {"--list", "--quiet"}}));
    // The doubled folder is expected: the requests put "/modules/" before a server path that
    // itself begins with "modules/".
    EXPECT_EQ(requestedPaths(), (QStringList{"/modules/modules/trackforge/1.0/update.json",
                                             "/modules/modules/trackforge/1.0/1.0.8/trackforge-1.0.8.tar"}));
    // Imported (unpacked by tar), downloaded image gone, previous version gone.
    EXPECT_EQ(m_fake.registered(), QStringList({"Ubuntu", "trackforge-1.0.8"}));
    EXPECT_TRUE(QFile::exists(QDir(m_fake.distroRoot("trackforge-1.0.8")).filePath("root/trackforge/trackforge-server.sh")));
    EXPECT_TRUE(QFile::exists(QDir(folder108).filePath("ext4.vhdx")));
    EXPECT_FALSE(QFile::exists(image108));
    EXPECT_FALSE(QFileInfo::exists(Wsl2MapperUtils::distroFolderPath("1.0.3")));
    EXPECT_TRUE(QSettings().contains("lastUpdateNotificationDistro"));

    // Compares the whole list, so an additional failure line would break the test even though the
    // update succeeded.
    EXPECT_EQ(wsl2Log(capture), QStringList({"Installing new version of trackforge: \"" + image108 + "\""}));
}

TEST_F(DistroUpdate, UpToDateFinishesWithoutDownloading)
{
    installPrevious("1.0.8");
    // The published version equals the current one, so the run should end after the manifest and
    // the image content plays no part.
    publish("1.0.8", "image", QString());
    const Outcome outcome = runUpdate(QVersionNumber(1, 0, 8));
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.image.isEmpty());
    EXPECT_EQ(requestedPaths(), QStringList({"/modules/modules/trackforge/1.0/update.json"}));
    EXPECT_TRUE(m_fake.calls().isEmpty());
}

// A newer version that is not plain, or of another compatibility line, is
// not installed: only the manifest is fetched, nothing is imported, and the
// distributions stay as they were.
TEST_F(DistroUpdate, VersionsItMayNotInstallAreNotDownloaded)
{
    const QByteArray image = backendImage("1.0.8");
    ASSERT_FALSE(image.isEmpty());
    for (const QString version : {"1.0.9-rc1", "1.1.0"}) {
        SCOPED_TRACE(version.toStdString());
        installPrevious("1.0.3");
        // Requests pile up over the rounds of the loop; skipping those counted here leaves the
        // ones of this round.
        const qsizetype earlier = requestedPaths().size();
        publish(version, image, sha256(image));
        const Outcome outcome = runUpdate(QVersionNumber(1, 0, 3));
        ASSERT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.success);
        EXPECT_TRUE(outcome.image.isEmpty());
        EXPECT_EQ(requestedPaths().mid(earlier), QStringList({"/modules/modules/trackforge/1.0/update.json"}));
        // An import would start only after the installation pause, so the test waits 100 ms beyond
        // it. Checking at once would find no calls even if one were about to come.
        QTest::qWait(Wsl2Waits::ms(Wsl2Waits::InstallPause) + 100);
        EXPECT_TRUE(m_fake.calls().isEmpty());
        EXPECT_EQ(m_fake.registered(), QStringList({"Ubuntu", "trackforge-1.0.3"}));
    }
}

TEST_F(DistroUpdate, NeitherABadVersionNorABadHashReachesTheImport)
{
    installPrevious("1.0.3");
    const QByteArray image = backendImage("1.0.8");
    struct Case
    {
        const char* name;
        QString version;
        QString checksum;
    };
    // Each case has a single defect: the first three carry the right checksum for the image, so
    // the version alone must stop them, and the last has a good version with the hash of other
    // bytes.
    const Case cases[] = {
        {"version with a shell command", "1.0.8;touch x", sha256(image)},
        {"version naming another folder", "../../1.0.8", sha256(image)},
        {"version with a space", "1.0.8 --unregister Ubuntu", sha256(image)},
        {"image differing from its checksum", "1.0.8", sha256(image + "x")},
    };
    for (const Case& c : cases) {
        publish(c.version, image, c.checksum);
        const Outcome outcome = runUpdate(QVersionNumber(1, 0, 3));
        ASSERT_TRUE(outcome.ended) << c.name;
        // These runs end as errors, unlike versions such as 1.0.9-rc1 or 1.1.0, which are passed
        // over and end in success.
        EXPECT_FALSE(outcome.success) << c.name;
        EXPECT_EQ(m_manager->state(), IUpdateManager::Error) << c.name;
        QTest::qWait(Wsl2Waits::ms(Wsl2Waits::InstallPause) + 100);
        EXPECT_TRUE(m_fake.calls().isEmpty()) << c.name;
        EXPECT_EQ(m_fake.registered(), QStringList({"Ubuntu", "trackforge-1.0.3"})) << c.name;
    }
}

TEST_F(DistroUpdate, FirstInstallationFindsNoPreviousDistribution)
{
    m_fake.setRegistered({"Ubuntu"});
    publishGoodImage();
    veldratest::LogCapture capture;
    // A null version stands for nothing installed. Its text is empty, so the name of the previous
    // distribution shrinks to the prefix "trackforge-", and the removal is still attempted with
    // it.
    const Outcome outcome = runUpdate(QVersionNumber());
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.installed, 1);
    EXPECT_EQ(m_fake.calls("--unregister"), QList<QStringList>({{"--unregister", "trackforge-"}}));
    // The new distribution's name holds the bare prefix, but is not it.
    EXPECT_FALSE(wsl2Log(capture).contains("[WSL distro installation] Failed to unregister previous distro."));
    EXPECT_EQ(m_fake.registered(), QStringList({"Ubuntu", "trackforge-1.0.8"}));
}

TEST_F(DistroUpdate, AFailedImportDeletesTheImageAndFailsTheCheck)
{
    installPrevious("1.0.3");
    publishGoodImage();
    m_fake.script("import", {"1"});
    veldratest::LogCapture capture;
    const Outcome outcome = runUpdate(QVersionNumber(1, 0, 3));
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(m_manager->state(), IUpdateManager::Error);
    // The path shows that the download did complete, so the missing file below was deleted after
    // the failed import and not just never fetched.
    EXPECT_FALSE(outcome.image.isEmpty());
    EXPECT_FALSE(QFile::exists(outcome.image));
    // Removal of the old version comes after a successful import, so here it must not be asked for
    // at all.
    EXPECT_TRUE(m_fake.calls("--unregister").isEmpty());
    EXPECT_EQ(m_fake.registered(), QStringList({"Ubuntu", "trackforge-1.0.3"}));
    // The first line is left out because it announces the installation with the image's path; the
    // lines after it tell how the import ended.
    EXPECT_EQ(wsl2Log(capture).mid(1),
              QStringList({"[WSL distro installation] New version not fund in the system.",
                           "Failed to update the new version of mapping engine."}));
}

TEST_F(DistroUpdate, AnImportOutlivingItsWaitKeepsTheImage)
{
    // Cuts the wait for the import to 300 ms, far below the 20 seconds of `runUpdate`, so the
    // manager's own timeout ends the update and not the test's.
    Wsl2Waits::setForTests(Wsl2Waits::DistroImport, 300);
    installPrevious("1.0.3");
    publishGoodImage();
    m_fake.script("import", {"hang"});
    veldratest::LogCapture capture;
    const Outcome outcome = runUpdate(QVersionNumber(1, 0, 3));
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.success);
    // An import that is still running may still be reading the image, so the file has to stay,
    // unlike after an import that ended in failure.
    EXPECT_TRUE(QFile::exists(outcome.image));
    EXPECT_EQ(wsl2Log(capture).mid(1), QStringList({"[WSL distro installation] timeout.",
                                                    "Failed to install the new version of mapping engine."}));
}

TEST_F(DistroUpdate, ARemovalThatFailsDoesNotFailTheInstallation)
{
    installPrevious("1.0.3");
    publishGoodImage();
    // By the time the removal runs, the new version is already imported, so a failure here is
    // logged and the update still counts as a success.
    m_fake.script("unregister", {"1"});
    veldratest::LogCapture capture;
    const Outcome outcome = runUpdate(QVersionNumber(1, 0, 3));
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(wsl2Log(capture).contains("[WSL distro installation] Failed to unregister previous distro."));
    // The old distribution was not unregistered, so the folder that belongs to it must be left in
    // place.
    EXPECT_TRUE(QFileInfo::exists(Wsl2MapperUtils::distroFolderPath("1.0.3")));
}

} // namespace
