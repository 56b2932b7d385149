/*
 * Drives the update manager through its whole flow against a local Artifactory store:
 * checkUpdate() fetches and judges the manifest, download() fetches the module or takes a cached
 * copy, and install() hands it over. The states show the path: Idle, DownloadUpdateFile,
 * UpdateFileAvailable, DownloadModule, ModuleAvailable, ModuleInstalled, with Error as the other
 * end. Answers come from the event loop, so the tests wait for a state between these calls. They
 * check the flow from outside through signals, the store's records, the local folder, the task
 * tree and the stored time of the last check.
 */
#include "UpdaterTestSupport.h"

#include <updater/JFrogStorage.h>
#include <updater/UpdateChannel.h>
#include <updater/UpdateManager.h>

#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

using namespace korv;
using korv::test::FileStoreFixture;

namespace {

// The manager keeps the time of the last accepted manifest here, in seconds since the epoch. The
// tests read, set and remove it directly to move the last check in time.
constexpr const char* settingsKey = "lastUpdateNotificationTest";

// A manager whose answers to the flow are public fields, so a test can change them between two
// calls, and which records what the flow asked of it. With the default prefix, path "p" and
// version "2.0.0", the module is "x/p/2.0.0/f.bin" on the store.
class TestUpdateManager : public UpdateManager
{
public:
    TestUpdateManager(IStorageDownloader* downloader, const QVersionNumber& current, const QString& destination,
                      qint64 minimumHours = 0)
        : UpdateManager(downloader, "module", current, settingsKey, minimumHours, false)
        , destination(destination)
    {
    }

    QString serverPathPrefix() const override { return prefix; }
    QString updateJsonServerPath() const override { return "manifests/update.json"; }
    QString fileName() const override
    {
        // Counted to show that a refused manifest is given up before a module path is built from
        // it. The counter is mutable because the method is const.
        ++fileNameCalls;
        return "f.bin";
    }
    QString destinationDirLocal() const override { return destination; }
    bool isCompatibleVersion(const QString&) const override { return compatible; }

    bool installSpecific(const QString& file) override
    {
        // Kept so that a test can compare it with the local path that downloaded announced.
        installedFrom = file;
        return installResult;
    }

    using UpdateManager::isEnoughTimeElapsedSinceLastCheck;
    using UpdateManager::readLastQueryDate;

    // Put directly before the manifest's path, so it needs its own closing slash. Tests set it to
    // "hang/" or "cut/" to get another behaviour from the store, and do so before checkUpdate().
    QString prefix = "x/";
    QString destination;
    bool compatible = true;
    bool installResult = true;
    QString installedFrom;
    mutable int fileNameCalls = 0;
};

QByteArray manifest(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject validManifest(const QString& version, const QByteArray& module = QByteArray())
{
    // The 5 among the notes is deliberate: a note that is not text has to come out as an empty
    // one, so the tests expect {"a", ""}.
    QJsonObject object{{"version", version}, {"path", "p"}, {"notes", QJsonArray{"a", 5}}};
    // A null array means that the manifest gives no checksum. An empty but non-null array would
    // still get the checksum of zero bytes.
    if (!module.isNull())
        object.insert("sha256", QString(QCryptographicHash::hash(module, QCryptographicHash::Sha256).toHex()));
    return object;
}

// Works on its own copy, since the object is passed by value. An existing member is replaced, so
// "path" can be exchanged in an otherwise valid manifest.
QJsonObject withMember(QJsonObject object, const QString& name, const QJsonValue& value)
{
    object.insert(name, value);
    return object;
}

// Polls the state while running the event loop, and returns at once if it already fits. Only
// states in which the manager rests should be waited for, since one passed through between two
// polls is missed. Callers often list Error as well, so that a failure shows immediately and not
// after the full timeout.
bool waitForState(UpdateManager& manager, std::initializer_list<IUpdateManager::State> states, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        for (auto state : states)
            if (manager.state() == state)
                return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

// Gives each test a running Artifactory store and an empty local folder for modules.
class UpdateManagerTest : public FileStoreFixture
{
protected:
    void SetUp() override
    {
        FileStoreFixture::SetUp();
        ASSERT_TRUE(m_local.isValid());
        startStore("artifactory");
    }

    // The full URL paths in the order in which the store recorded them, counted from its start or
    // from the last clearRecords().
    QStringList requestedPaths()
    {
        QStringList paths;
        for (const auto& record : m_peer->records())
            paths << record.value("path").toString();
        return paths;
    }

    /// Checks for the update, downloads its module and expects the module
    /// refused: the manager ends in Error once and keeps no module file
    /// (by default "f.bin" in the local folder).
    void expectModuleRefused(UpdateManager& manager, QString module = QString())
    {
        if (module.isEmpty())
            module = m_local.filePath("f.bin");
        // Created before the check, so that the single finished signal expected below covers the
        // whole flow and not just the download.
        QSignalSpy finished(&manager, &IUpdateManager::finished);
        manager.checkUpdate();
        ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));
        manager.download();
        // Waits for ModuleAvailable too: a module accepted by mistake then fails the next check at
        // once, without a timeout.
        ASSERT_TRUE(waitForState(manager, {IUpdateManager::Error, IUpdateManager::ModuleAvailable}));
        EXPECT_EQ(manager.state(), IUpdateManager::Error);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(module));
    }

    QTemporaryDir m_local;
};

// Each row puts a manifest on the store, checks it with a new manager and compares state, signals,
// requests and settings. Refused rows end there, accepted rows may go on to the module.
TEST_F(UpdateManagerTest, ManifestTable)
{
    // The version becomes a folder on the store (and may name the local file):
    // letters, digits, dots and hyphens only, never ".." or "/"; one without
    // digits is never newer. A row with a module downloads it afterwards.
    struct Case {
        const char* name;
        QByteArray manifest;
        QVersionNumber current;
        bool compatible;
        IUpdateManager::State state;
        // This and the next value are compared only for accepted manifests; in rows ending in
        // Error they have no effect.
        bool upToDate;
        bool compatibleResult;
        const char* module; // the module's path on the store, downloaded after the check
        const char* warning; // logged when the check ends in Error
    };
    // Lacks only the notes, so the refusal can have no other cause.
    const QJsonObject noNotes{{"version", "2.0.0"}, {"path", "p"}};
    const char* unrecognized = "Error: Unrecognized JSON format";
    const char* leavesTheStore = "Error: the manifest's path leaves the store:";
    // Versions are compared by segments, and the longer one wins when the rest is equal: 1.2.0 is
    // newer than 1.2, and 1.2 is not newer than 1.2.0. "beta" is accepted as a name but has no
    // number to compare. Paths are refused for "..", also when written as "%2e%2e", for a leading
    // slash, a backslash or a query, while the dots in "a..b" belong to a name and pass. A size
    // has to be a whole number that is not negative.
    const QList<Case> cases{
        {"newer", manifest(validManifest("2.0.0")), QVersionNumber(1, 0), true, IUpdateManager::UpdateFileAvailable,
         false, true, "x/p/2.0.0/f.bin", nullptr},
        {"newer, not compatible", manifest(validManifest("2.0.0")), QVersionNumber(1, 0), false,
         IUpdateManager::UpdateFileAvailable, false, false, nullptr, nullptr},
        {"release candidate", manifest(validManifest("2.0.0-rc1")), QVersionNumber(1, 0), true,
         IUpdateManager::UpdateFileAvailable, false, true, "x/p/2.0.0-rc1/f.bin", nullptr},
        {"1.2.0 over 1.2", manifest(validManifest("1.2.0")), QVersionNumber(1, 2), true,
         IUpdateManager::UpdateFileAvailable, false, true, nullptr, nullptr},
        {"1.2 over 1.2.0", manifest(validManifest("1.2")), QVersionNumber(1, 2, 0), true,
         IUpdateManager::UpdateFileAvailable, true, true, nullptr, nullptr},
        {"same", manifest(validManifest("1.2")), QVersionNumber(1, 2), true, IUpdateManager::UpdateFileAvailable, true,
         true, nullptr, nullptr},
        {"version without digits", manifest(validManifest("beta")), QVersionNumber(1, 0), true,
         IUpdateManager::UpdateFileAvailable, true, true, nullptr, nullptr},
        {"no notes", manifest(noNotes), QVersionNumber(1, 0), true, IUpdateManager::Error, true, true, nullptr,
         unrecognized},
        {"version naming a parent folder", manifest(validManifest("../x")), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, unrecognized},
        {"version naming a subfolder", manifest(validManifest("a/b")), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, unrecognized},
        {"version climbing out by dots", manifest(validManifest("2.0..")), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, unrecognized},
        {"not JSON", "{\"version\": ", QVersionNumber(1, 0), true, IUpdateManager::Error, true, true, nullptr,
         "Error: JSON parsing issue:"},
        {"path climbing out of the store", manifest(withMember(validManifest("2.0.0"), "path", "../../../../../etc")),
         QVersionNumber(1, 0), true, IUpdateManager::Error, true, true, nullptr, leavesTheStore},
        {"absolute path", manifest(withMember(validManifest("2.0.0"), "path", "/etc")), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, leavesTheStore},
        {"path with encoded dots", manifest(withMember(validManifest("2.0.0"), "path", "p/%2e%2e/%2e%2e")),
         QVersionNumber(1, 0), true, IUpdateManager::Error, true, true, nullptr, leavesTheStore},
        {"path with a backslash", manifest(withMember(validManifest("2.0.0"), "path", "p\\..\\..")),
         QVersionNumber(1, 0), true, IUpdateManager::Error, true, true, nullptr, leavesTheStore},
        {"path with a query", manifest(withMember(validManifest("2.0.0"), "path", "p?q=")), QVersionNumber(1, 0),
         true, IUpdateManager::Error, true, true, nullptr, leavesTheStore},
        {"path with dots inside names", manifest(withMember(validManifest("2.0.0"), "path", "a..b/c.d")),
         QVersionNumber(1, 0), true, IUpdateManager::UpdateFileAvailable, false, true, "x/a..b/c.d/2.0.0/f.bin",
         nullptr},
        {"size as text", manifest(withMember(validManifest("2.0.0"), "size", "12")), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, unrecognized},
        {"negative size", manifest(withMember(validManifest("2.0.0"), "size", -1)), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, unrecognized},
        {"fractional size", manifest(withMember(validManifest("2.0.0"), "size", 1.5)), QVersionNumber(1, 0), true,
         IUpdateManager::Error, true, true, nullptr, unrecognized},
    };
    const QString manifestRequest = "/artifactory/generic-local/manifests/update.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFile("manifests/update.json", c.manifest);
        JFrogStorage storage(&m_manager);
        TestUpdateManager manager(&storage, c.current, m_local.path());
        // Set before the check, because the answer is passed on with updateChecked.
        manager.compatible = c.compatible;
        QSignalSpy checked(&manager, &IUpdateManager::updateChecked);
        QSignalSpy finished(&manager, &IUpdateManager::finished);
        // The peer serves all rows, so the earlier requests are dropped before this row's are
        // counted.
        m_peer->clearRecords();
        veldratest::LogCapture capture;

        manager.checkUpdate();
        // The state changes inside the call; the answer itself can arrive only once the event loop
        // runs.
        EXPECT_EQ(manager.state(), IUpdateManager::DownloadUpdateFile);
        ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable, IUpdateManager::Error}));
        EXPECT_EQ(manager.state(), c.state);
        EXPECT_EQ(requestedPaths(), QStringList{manifestRequest});
        if (c.state == IUpdateManager::Error) {
            EXPECT_EQ(capture.find(QtWarningMsg, c.warning).size(), 1);
            EXPECT_TRUE(checked.isEmpty());
            ASSERT_EQ(finished.size(), 1);
            EXPECT_FALSE(finished.at(0).at(0).toBool());
            EXPECT_EQ(manager.fileNameCalls, 0);
            EXPECT_TRUE(manager.filePathOnServer().isEmpty());
            // A refused manifest must not count as a check, or the next one could be put off by
            // the minimum interval. This also relies on accepted rows removing the key again.
            EXPECT_FALSE(QSettings().contains(settingsKey));
            EXPECT_EQ(manager.updateTask()->info()->result(), Tasks::Failure);
            // Nothing is fetched after a refused manifest.
            manager.download();
            EXPECT_EQ(requestedPaths(), QStringList{manifestRequest});
            EXPECT_TRUE(QDir(m_local.path()).isEmpty());
            continue;
        }
        ASSERT_EQ(checked.size(), 1);
        EXPECT_EQ(checked.at(0).at(0).toBool(), c.upToDate);
        EXPECT_EQ(checked.at(0).at(1).toBool(), c.compatibleResult);
        EXPECT_EQ(manager.upToDate(), c.upToDate);
        // The second note was the number 5 in the manifest.
        EXPECT_EQ(checked.at(0).at(3).toStringList(), (QStringList{"a", ""}));
        EXPECT_EQ(manager.releaseNotes(), (QStringList{"a", ""}));
        // Rows without a module path derive it from the version the signal reported: for "1.2"
        // that is "x/p/1.2/f.bin".
        EXPECT_EQ(manager.filePathOnServer(),
                  c.module ? QString::fromLatin1(c.module) : "x/p/" + checked.at(0).at(2).toString() + "/f.bin");
        EXPECT_TRUE(finished.isEmpty());
        const qint64 stored = QSettings().value(settingsKey).toLongLong();
        // Five seconds leave room for a slow run between storing the time and reading it here.
        EXPECT_LE(qAbs(stored - QDateTime::currentSecsSinceEpoch()), 5);
        QSettings().remove(settingsKey);
        if (!c.module)
            continue;

        // The content names its row, so a file left over from another row could not pass for it.
        const QByteArray module = QByteArray("module of ") + c.name;
        putFile(c.module, module);
        manager.download();
        ASSERT_TRUE(waitForState(manager, {IUpdateManager::ModuleAvailable, IUpdateManager::Error}));
        EXPECT_EQ(manager.state(), IUpdateManager::ModuleAvailable);
        EXPECT_EQ(requestedPaths(), (QStringList{manifestRequest, QString("/artifactory/generic-local/") + c.module}));
        QFile local(m_local.filePath("f.bin"));
        ASSERT_TRUE(local.open(QIODevice::ReadOnly));
        EXPECT_EQ(local.readAll(), module);
        local.close();
        // A file left here would be offered as a cached copy to the next row, and the refused rows
        // expect an empty folder.
        EXPECT_TRUE(local.remove());
    }
}

// Follows one update from Idle to ModuleInstalled, including calls made too early, the tasks it
// creates and the arguments of its signals.
TEST_F(UpdateManagerTest, DownloadsTheModuleAndInstallsIt)
{
    const QByteArray module = "module bytes \x01\x02";
    putFile("manifests/update.json", manifest(validManifest("2.0.0", module)));
    putFile("x/p/2.0.0/f.bin", module);
    JFrogStorage storage(&m_manager);
    // Neither "deeper" nor "folder" exists yet, so the manager has to create both before it can
    // store the module.
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.filePath("deeper/folder"));
    TaskScheduler scheduler(1.0);
    manager.setTaskScheduler(&scheduler);
    EXPECT_EQ(manager.taskScheduler(), &scheduler);
    QSignalSpy downloaded(&manager, qOverload<QString, QString, QStringList, bool>(&IUpdateManager::downloaded));
    QSignalSpy pathChanged(&manager, &IUpdateManager::filePathLocalChanged);
    QSignalSpy installed(&manager, &IUpdateManager::installed);

    manager.download(); // before a manifest: refused, nothing changes
    EXPECT_EQ(manager.state(), IUpdateManager::Idle);
    // There is no module to install yet, so this call must leave the state alone as well.
    manager.install();
    EXPECT_EQ(manager.state(), IUpdateManager::Idle);

    manager.checkUpdate();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable, IUpdateManager::Error}));
    manager.download();
    EXPECT_EQ(manager.state(), IUpdateManager::DownloadModule);
    // One change in all: the refused download() above must not have announced a path.
    EXPECT_EQ(pathChanged.size(), 1);
    // The scheduler is given the manager's own top-level task; the download appears below it as a
    // subtask.
    EXPECT_EQ(scheduler.tasks(), QList<TaskPtr>{manager.updateTask()});
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::ModuleAvailable, IUpdateManager::Error}));
    ASSERT_EQ(manager.state(), IUpdateManager::ModuleAvailable);

    const QString local = m_local.filePath("deeper/folder/f.bin");
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_EQ(downloaded.at(0).at(0).toString(), local);
    EXPECT_EQ(downloaded.at(0).at(1).toString(), "2.0.0");
    // The last argument tells whether a cached copy was used; here the module came from the store.
    EXPECT_FALSE(downloaded.at(0).at(3).toBool());
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), module);
    EXPECT_EQ(requestedPaths(), (QStringList{"/artifactory/generic-local/manifests/update.json",
                                             "/artifactory/generic-local/x/p/2.0.0/f.bin"}));

    const auto subTasks = manager.updateTask()->info()->subTasks();
    // The check adds no subtask of its own, so the download is the only one until install() adds
    // the next.
    ASSERT_EQ(subTasks.size(), 1);
    EXPECT_EQ(subTasks.at(0)->id(), "update_manager_download");
    EXPECT_EQ(subTasks.at(0)->result(), Tasks::Success);

    manager.install();
    EXPECT_EQ(manager.state(), IUpdateManager::ModuleInstalled);
    // The installer gets the same path that downloaded announced.
    EXPECT_EQ(manager.installedFrom, local);
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed.at(0).at(1).toString(), "2.0.0");
    EXPECT_EQ(manager.updateTask()->info()->subTasks().last()->id(), "update_manager_install");
}

// The module arrives as usual and only installSpecific() reports false. That alone has to end the
// flow, once, with a message on the install subtask.
TEST_F(UpdateManagerTest, AFailedInstallationEndsInError)
{
    putFile("manifests/update.json", manifest(validManifest("2.0.0")));
    putFile("x/p/2.0.0/f.bin", "m");
    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    // May be set at any time before install(), which is when the value is read.
    manager.installResult = false;
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    manager.checkUpdate();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));
    manager.download();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::ModuleAvailable}));
    manager.install();
    EXPECT_EQ(manager.state(), IUpdateManager::Error);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(manager.updateTask()->info()->subTasks().last()->message(), "Error during module installation.");
}

// A second check while the first is still running must not announce a state again.
TEST_F(UpdateManagerTest, CheckingTwiceChangesTheStateOnce)
{
    putFile("hang/manifests/update.json", manifest(validManifest("2.0.0")));
    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    manager.prefix.clear();
    QSignalSpy changed(&manager, &IUpdateManager::stateChanged);
    // The event loop does not run between the two calls, so no answer can change the state in
    // between. The one change counted is the step from Idle to DownloadUpdateFile.
    manager.checkUpdate();
    manager.checkUpdate();
    EXPECT_EQ(changed.size(), 1);
    // Ends the request that is still open before the manager and the downloader are destroyed.
    storage.abortCurrentDownload();
}

// A local file whose checksum equals the one in the manifest takes the place of the download.
TEST_F(UpdateManagerTest, ACachedFileIsUsedWithoutARequest)
{
    const QByteArray module = "cached module";
    putFile("manifests/update.json", manifest(validManifest("2.0.0", module)));
    QFile cached(m_local.filePath("f.bin"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(module);
    cached.close();

    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    QSignalSpy downloaded(&manager, qOverload<QString, QString, QStringList, bool>(&IUpdateManager::downloaded));
    manager.checkUpdate();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));
    // Drops the manifest's request, so that an empty list below means the module was not asked
    // for.
    m_peer->clearRecords();
    manager.download();
    // No wait is needed: with a matching copy download() reaches the final state before it
    // returns.
    EXPECT_EQ(manager.state(), IUpdateManager::ModuleAvailable);
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_TRUE(downloaded.at(0).at(3).toBool());
    EXPECT_TRUE(requestedPaths().isEmpty());
}

// The manifest's checksum is held first against a cached copy and then against a fetched file. A
// mismatch means fetching again in the first case and an error in the second.
TEST_F(UpdateManagerTest, ChecksumsDecideWhatIsKept)
{
    const QByteArray module = "the right module";
    putFile("manifests/update.json", manifest(validManifest("2.0.0", module)));
    putFile("x/p/2.0.0/f.bin", module);

    // A cached copy that differs is fetched again.
    {
        // The inner scope closes the file, so its bytes are on disk before the manager reads it.
        QFile stale(m_local.filePath("f.bin"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("a stale module");
    }
    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    QSignalSpy downloaded(&manager, qOverload<QString, QString, QStringList, bool>(&IUpdateManager::downloaded));
    manager.checkUpdate();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));
    manager.download();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::ModuleAvailable, IUpdateManager::Error}));
    ASSERT_EQ(downloaded.size(), 1);
    // The stale copy was at the expected place, yet the module counts as fetched and not as
    // cached.
    EXPECT_FALSE(downloaded.at(0).at(3).toBool());
    QFile fetched(m_local.filePath("f.bin"));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), module);
    fetched.close();

    // A fetched file that differs is not kept.
    ASSERT_TRUE(QFile::remove(m_local.filePath("f.bin")));
    // The manifest still gives the checksum of the right module, so only the comparison can tell
    // the two apart.
    putFile("x/p/2.0.0/f.bin", "a tampered module");
    // A new manager starts again from Idle; the first one already rests in ModuleAvailable.
    TestUpdateManager second(&storage, QVersionNumber(1, 0), m_local.path());
    expectModuleRefused(second);
    EXPECT_EQ(second.updateTask()->info()->subTasks().last()->message(), "Failed to download module");
}

// What stands at the cached module's place and is not a regular file (a
// pipe, whose reading would wait for ever) is not opened: the module is
// fetched again in its place.
TEST_F(UpdateManagerTest, ACachedModuleThatIsNotARegularFileIsFetchedAgain)
{
    const QByteArray module = "the right module";
    putFile("manifests/update.json", manifest(validManifest("2.0.0", module)));
    putFile("x/p/2.0.0/f.bin", module);
    // Made before the check, so the pipe is already in the place of the cached module when
    // download() looks there.
    ASSERT_TRUE(veldratest::makeHostile(m_local.filePath("f.bin"), veldratest::Hostile::Pipe));
    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    manager.checkUpdate();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));
    {
        // Watches only during download(), because the cached copy is examined inside that call.
        // Afterwards the fetched file takes the pipe's place and may of course be opened.
        veldratest::PipeWatch watch(m_local.filePath("f.bin"));
        manager.download();
        EXPECT_FALSE(watch.opened()) << "the pipe was opened";
    }
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::ModuleAvailable, IUpdateManager::Error}));
    QFile fetched(m_local.filePath("f.bin"));
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    // Reading the right bytes shows that a regular file has replaced the pipe.
    EXPECT_EQ(fetched.readAll(), module);
}

// Calls cancel() twice: between check and download, where it must change nothing, and during the
// download, which it must end with an error.
TEST_F(UpdateManagerTest, CancelOnlyStopsARunningDownload)
{
    putFile("manifests/update.json", manifest(validManifest("2.0.0")));
    putFile("hang/p/2.0.0/f.bin", QByteArray(100, 'm'));
    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    // The store holds back answers below "hang/", which keeps the download running until it is
    // cancelled. The manifest lies outside that folder and arrives normally.
    manager.prefix = "hang/";
    QSignalSpy finished(&manager, &IUpdateManager::finished);
    manager.checkUpdate();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));

    manager.cancel();
    // Gives a wrongly started abort time to show itself before the state is compared.
    QTest::qWait(100);
    EXPECT_EQ(manager.state(), IUpdateManager::UpdateFileAvailable);

    manager.download();
    QTest::qWait(200);
    EXPECT_EQ(manager.state(), IUpdateManager::DownloadModule);
    manager.cancel();
    ASSERT_TRUE(waitForState(manager, {IUpdateManager::Error}));
    // The spy has existed since before the first cancel(), so a count of one also shows that the
    // earlier call ended nothing.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(QFile::exists(m_local.filePath("f.bin")));
}

// The store closes the connection part of the way through the 100000 bytes. The part that did
// arrive must not stay behind as "f.bin", where it would look like a cached module.
TEST_F(UpdateManagerTest, AModuleCutOffHalfWayIsNotKept)
{
    const QByteArray module(100000, 'm');
    putFile("manifests/update.json", manifest(validManifest("2.0.0", module)));
    putFile("cut/p/2.0.0/f.bin", module);
    JFrogStorage storage(&m_manager);
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
    manager.prefix = "cut/";
    expectModuleRefused(manager);
}

// Covers two causes of a failed download: a module the store does not have, and a local folder
// that cannot be created.
TEST_F(UpdateManagerTest, MissingModuleAndUnwritableTargetEndInError)
{
    putFile("manifests/update.json", manifest(validManifest("2.0.0")));
    JFrogStorage storage(&m_manager);
    {
        // The inner scope destroys this manager before the second one uses the same downloader, so
        // it cannot react to the second one's signals.
        TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.path());
        manager.checkUpdate();
        ASSERT_TRUE(waitForState(manager, {IUpdateManager::UpdateFileAvailable}));
        manager.download();
        ASSERT_TRUE(waitForState(manager, {IUpdateManager::Error}));
        EXPECT_FALSE(QFile::exists(m_local.filePath("f.bin")));
    }
    putFile("x/p/2.0.0/f.bin", "module");
    // A regular file stands where the path "plain-file/below" needs a folder, so creating the
    // folder fails although the store does have the module.
    QFile blocker(m_local.filePath("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TestUpdateManager manager(&storage, QVersionNumber(1, 0), m_local.filePath("plain-file/below"));
    // The path is given because this manager's module would not be in the default place that
    // expectModuleRefused() looks at.
    expectModuleRefused(manager, m_local.filePath("plain-file/below/f.bin"));
    EXPECT_EQ(manager.updateTask()->info()->subTasks().last()->message(), "Failed to download module");
}

// Moves the stored time of the last check and switches the channel. The interval holds a check
// back only on the release channel, with a minimum above 0 hours and a recent stored time.
TEST_F(UpdateManagerTest, ChannelsAndCheckInterval)
{
    // No downloader is needed, because the test neither checks nor downloads. The last argument
    // sets the minimum to one hour.
    TestUpdateManager manager(nullptr, QVersionNumber(1, 0), m_local.path(), 1);
    UpdateChannel channel;
    // A value from the environment of the test run would choose another channel than the default
    // "release".
    qunsetenv("KorvaneUpdateChannel");

    // Without a channel: never throttled.
    QSettings().setValue(settingsKey, QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(manager.updateChannel(), QString());
    // True although the time stored just above is only seconds old.
    EXPECT_TRUE(manager.isEnoughTimeElapsedSinceLastCheck());

    manager.setUpdateChannel(&channel);
    EXPECT_EQ(manager.updateChannel(), "release");

    // Release, one hour minimum.
    QSettings().setValue(settingsKey, QDateTime::currentSecsSinceEpoch() - 59 * 60);
    // 59 minutes are below the minimum of 60, and the 61 minutes set next are above it; the minute
    // on either side keeps the run time of the test from mattering.
    EXPECT_FALSE(manager.isEnoughTimeElapsedSinceLastCheck());
    QSettings().setValue(settingsKey, QDateTime::currentSecsSinceEpoch() - 61 * 60);
    EXPECT_TRUE(manager.isEnoughTimeElapsedSinceLastCheck());
    QSettings().remove(settingsKey);
    // With no stored time, as before the first check, nothing is held back; a stored 0 is treated
    // the same below.
    EXPECT_TRUE(manager.isEnoughTimeElapsedSinceLastCheck());
    QSettings().setValue(settingsKey, 0);
    EXPECT_TRUE(manager.isEnoughTimeElapsedSinceLastCheck());

    // Times beyond 2038 are read whole.
    const qint64 after2038 = 4102444800; // 2100-01-01
    QSettings().setValue(settingsKey, after2038);
    // A signed 32-bit value ends at 2147483647, and 4102444800 forced into one would come out as
    // -192522496.
    EXPECT_EQ(manager.readLastQueryDate().toSecsSinceEpoch(), after2038);

    // Other channels are never throttled.
    QSettings().setValue(settingsKey, QDateTime::currentSecsSinceEpoch());
    for (const char* name : {"beta", "alpha", "rc"}) {
        // The same channel object returns each new name, so the variable is read again at each
        // query and not kept from the start.
        qputenv("KorvaneUpdateChannel", name);
        EXPECT_EQ(manager.updateChannel(), name);
        EXPECT_TRUE(manager.isEnoughTimeElapsedSinceLastCheck()) << name;
    }
    qputenv("KorvaneUpdateChannel", "Release");
    // The name is brought to lower case, so "Release" counts as the release channel and the
    // interval applies again to the time stored before the loop.
    EXPECT_EQ(channel.get(), "release");
    EXPECT_FALSE(manager.isEnoughTimeElapsedSinceLastCheck());
    // The environment belongs to the whole process, so the variable must not stay set for later
    // tests.
    qunsetenv("KorvaneUpdateChannel");

    // A minimum of 0 hours never throttles.
    TestUpdateManager eager(nullptr, QVersionNumber(1, 0), m_local.path(), 0);
    eager.setUpdateChannel(&channel);
    // The channel is release again and the stored time is recent, so only the minimum of 0 can
    // make this true.
    EXPECT_TRUE(eager.isEnoughTimeElapsedSinceLastCheck());

    EXPECT_EQ(UpdateChannel::alphaChannel(), "alpha");
    EXPECT_EQ(UpdateChannel::betaChannel(), "beta");
    EXPECT_EQ(UpdateChannel::rcChannel(), "rc");
    EXPECT_EQ(UpdateChannel::releaseChannel(), "release");
}

// Looks at a manager that has not checked anything: the data of its task, its initial values and
// the signals as the meta-object lists them.
TEST_F(UpdateManagerTest, TaskAndSignalsOfTheInterface)
{
    TestUpdateManager manager(nullptr, QVersionNumber(1, 0), m_local.path());
    const auto info = manager.updateTask()->info();
    EXPECT_EQ(info->title(), "Updating module");
    EXPECT_EQ(info->id(), "update_manager");
    EXPECT_EQ(info->resources(), 0.0);
    // Before a check no newer version is known, so the manager reports itself as up to date.
    EXPECT_TRUE(manager.upToDate());
    // Both forms of downloaded are in the meta-object.
    const QMetaObject* meta = &IUpdateManager::staticMetaObject;
    // indexOfSignal() gives -1 for a signature it does not find, so 0 or more means that the form
    // can be connected by its name.
    EXPECT_GE(meta->indexOfSignal("downloaded(QString,QString,QStringList,bool)"), 0);
    EXPECT_GE(meta->indexOfSignal("downloaded(QString,QString,QStringList)"), 0);

    QSignalSpy finished(&manager, &IUpdateManager::finished);
    // Emits finished inside the call and passes the same result to the task, so both can be read
    // without waiting.
    manager.setFinished(true);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(info->result(), Tasks::Success);
}
