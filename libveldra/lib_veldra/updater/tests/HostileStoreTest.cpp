// The downloaders and the update flow against the hostile peer of
// testing/peers: answers without end, slow, stalled or larger than they
// should be, and redirects to another host.
#include "UpdaterTestSupport.h"

#include <updater/AzureStorage.h>
#include <updater/JFrogStorage.h>
#include <updater/UpdateManager.h>

#include <coretools/ReplyGuard.h>
#include <veldratest/LogCapture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace korv;

namespace {

// Fixes the module's place for the tests below: with the manifest's path "p" and version "2.0.0"
// the flow asks for "x/p/2.0.0/f.bin" and keeps the module as "f.bin" in the destination folder.
// The 0 passed to the base is the minimum number of hours between checks.
class ModuleManager : public UpdateManager
{
public:
    ModuleManager(IStorageDownloader* downloader, const QString& destination)
        : UpdateManager(downloader, "module", QVersionNumber(1, 0), "lastCheckHostile", 0, false)
        , destination(destination)
    {
    }
    QString serverPathPrefix() const override { return "x/"; }
    QString updateJsonServerPath() const override { return "manifests/update.json"; }
    QString fileName() const override { return "f.bin"; }
    QString destinationDirLocal() const override { return destination; }
    bool isCompatibleVersion(const QString&) const override { return true; }

    QString destination;
};

/// The store's files are those of the file store fixture; the hostile peer
/// serves them in place of the store stub.
class HostileStoreTest : public korv::test::FileStoreFixture
{
protected:
    void SetUp() override
    {
        FileStoreFixture::SetUp();
        ASSERT_TRUE(m_local.isValid());
        // The first limit is for silence, the second for the whole answer, both in milliseconds.
        // The table below relies on them: 800 shows up in the log as "0.8 s" and 1500 as "1.5 s",
        // so a change here must be made there too.
        ReplyGuard::setTimeLimitsForTesting(800, 1500);
    }
    // The limits are set through a static call and would outlast the fixture object, so they are
    // set again after each test.
    void TearDown() override { ReplyGuard::setTimeLimitsForTesting(0, 0); }

    /// The hostile peer with these routes, configured as both stores.
    void startPeer(const QStringList& routes)
    {
        QStringList arguments{"--root", m_root.path()};
        // A route is cut at its first space: "/ redirect" becomes the arguments "--route", "/" and
        // "redirect".
        for (const QString& route : routes)
            arguments << "--route" << route.section(' ', 0, 0) << route.section(' ', 1);
        // A test may call this repeatedly. A new peer takes the place of the earlier one, so the
        // settings below are written again from the new peer's URL.
        m_peer = std::make_unique<korv::testing::PythonPeer>(
            korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/hostile_peer.py"), arguments);
        // A failed ASSERT leaves only this helper, not the test that called it, and no settings
        // are written for a peer that did not start.
        ASSERT_TRUE(m_peer->start()) << qPrintable(m_peer->errorString());
        QSettings settings;
        settings.setValue("cloud/artifactory/url", m_peer->url(QString()).toString());
        settings.setValue("cloud/artifactory/user", "user");
        settings.setValue("cloud/artifactory/password", "secret-password");
        settings.setValue("cloud/azure/serviceUrl", m_peer->url(QString()).toString());
        settings.setValue("cloud/azure/account", "account");
        settings.setValue("cloud/azure/share", "share");
        settings.setValue("cloud/azure/key", QByteArray(32, 'k').toBase64());
    }

    void putManifest(const QJsonObject& extra = QJsonObject())
    {
        // Members of extra with the same name replace these defaults, because inserting an
        // existing key overwrites it: {"path", "../../../../../etc"} takes the place of "p", while
        // {"size", 4000} is added.
        QJsonObject manifest{{"version", "2.0.0"}, {"path", "p"}, {"notes", QJsonArray{"n"}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            manifest.insert(it.key(), it.value());
        putFile("artifactory/generic-local/manifests/update.json", QJsonDocument(manifest).toJson());
    }

    /// Runs the check (and the download when the manifest is good) to its end.
    IUpdateManager::State runFlow(ModuleManager& manager)
    {
        // The spy's wait() reports only a signal that arrives while it is waiting, so the flow has
        // to end from the event loop and not inside checkUpdate().
        QSignalSpy finished(&manager, &IUpdateManager::finished);
        QObject::connect(&manager, &IUpdateManager::updateChecked, &manager, [&manager] { manager.download(); });
        // The success path needs this explicit setFinished(true) to end the wait below; a failure
        // emits finished by itself. The overload is named because downloaded exists with three and
        // with four arguments.
        QObject::connect(&manager, qOverload<QString, QString, QStringList, bool>(&IUpdateManager::downloaded),
                         &manager, [&manager] { manager.setFinished(true); });
        manager.checkUpdate();
        EXPECT_TRUE(finished.wait(30000));
        return manager.state();
    }

    QTemporaryDir m_local;
};

TEST_F(HostileStoreTest, CredentialsNeverFollowARedirectToAnotherHost)
{
    startPeer({"/ redirect"});
    JFrogStorage jfrog(&m_manager);
    AzureStorage azure(&m_manager);
    for (IStorageDownloader* storage : std::initializer_list<IStorageDownloader*>{&jfrog, &azure}) {
        SCOPED_TRACE(storage->metaObject()->className());
        // The two stores share one peer, so the count of one request below holds only if the first
        // store's record is dropped.
        m_peer->clearRecords();
        veldratest::LogCapture capture;
        QSignalSpy failed(storage, &IStorageDownloader::downloadError);
        QSignalSpy downloaded(storage, &IStorageDownloader::fileDownloaded);
        storage->downloadFile("a/b.json");
        ASSERT_TRUE(failed.wait(10000));
        EXPECT_TRUE(downloaded.isEmpty());
        const QList<QJsonObject> records = m_peer->records();
        // A followed redirect would show up as a second record. The next two checks tell that the
        // single request went to the first host and did carry credentials, without which the test
        // would prove nothing.
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.at(0).value("server").toString(), "127.0.0.1");
        EXPECT_FALSE(records.at(0).value("authorization").toString().isEmpty());
        const QString refused = QStringLiteral("Refused a redirect to http://127.0.0.2:%1").arg(m_peer->port());
        EXPECT_EQ(capture.find(QtWarningMsg, refused).size(), 1) << qPrintable(capture.texts().join('\n'));
    }
}

// Runs the whole flow once per row. A refused answer must end in Error, log its own reason and
// leave the local folder empty; the last row shows that a module of exactly the announced size
// passes.
TEST_F(HostileStoreTest, AnswersAreBoundedInSizeAndTime)
{
    struct Case
    {
        const char* name;
        QString route;      // "<prefix> <mode>" of the hostile peer
        QJsonObject extra;  // members added to the manifest
        const char* reason; // logged; empty: the module arrives
        qint64 size;        // of the module kept
    };
    // Routes match by prefix, so this one covers "update.json" below it without naming it.
    const QString manifestPath = "/artifactory/generic-local/manifests";
    const QString modulePath = "/artifactory/generic-local/x/p/2.0.0/f.bin";
    // A manifest may have 1 MiB, a module the "size" its manifest gives. "announces" is logged
    // when the declared length is already too large (2097152 bytes are 2 MiB), "is larger than"
    // when the excess shows only as data arrives, as with "unannounced:5000" against 4000. The
    // dripping module is stopped by its 5 bytes, not by the clock.
    const QList<Case> cases{
        {"endless manifest", manifestPath + " endless", {}, "is larger than 1 MiB", -1},
        {"oversized manifest", manifestPath + " large:2097152", {}, "announces 2 MiB, more than 1 MiB", -1},
        {"dripping manifest", manifestPath + " drip", {}, "did not arrive within 1.5 s", -1},
        {"stalled manifest", manifestPath + " stall", {}, "No data received from 127.0.0.1 for 0.8 s", -1},
        {"endless module", modulePath + " endless", {{"size", 100000}}, "is larger than 100000 bytes", -1},
        {"stalled module", modulePath + " stall", {}, "No data received from 127.0.0.1 for 0.8 s", -1},
        {"dripping module", modulePath + " drip", {{"size", 5}}, "is larger than 5 bytes", -1},
        {"module larger than its size", modulePath + " large:5000", {{"size", 4000}}, "announces 5000 bytes, more than 4000 bytes", -1},
        {"module larger than its size, unannounced", modulePath + " unannounced:5000", {{"size", 4000}},
         "is larger than 4000 bytes", -1},
        {"module shorter than its size", modulePath + " large:3000", {{"size", 4000}},
         "3000 bytes where the manifest gives 4000", -1},
        {"module of its size", modulePath + " large:4000", {{"size", 4000}}, "", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the downloader is built, so that the settings already name this row's peer.
        startPeer({c.route});
        putManifest(c.extra);
        JFrogStorage storage(&m_manager);
        ModuleManager manager(&storage, m_local.path());
        veldratest::LogCapture capture;
        const IUpdateManager::State state = runFlow(manager);
        const QString module = m_local.filePath("f.bin");
        // A size of -1 marks a row whose answer has to be refused.
        if (c.size < 0) {
            EXPECT_EQ(state, IUpdateManager::Error);
            EXPECT_TRUE(capture.texts().join('\n').contains(QLatin1String(c.reason)))
                << qPrintable(capture.texts().join('\n'));
            EXPECT_FALSE(QFileInfo::exists(module));
        } else {
            EXPECT_EQ(state, IUpdateManager::ModuleAvailable) << qPrintable(capture.texts().join('\n'));
            EXPECT_EQ(QFileInfo(module).size(), c.size);
            // The kept module has to go before the folder is checked for leftovers.
            QFile::remove(module);
        }
        // No partial or temporary file is left behind.
        EXPECT_TRUE(QDir(m_local.path()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
    }
}

// The path is judged when the manifest arrives. updateChecked is then not emitted, so runFlow()
// does not call download(), and the manifest stays the only request the peer has seen.
TEST_F(HostileStoreTest, AManifestPathLeavingTheStoreIsNeverRequested)
{
    startPeer({});
    putManifest({{"path", "../../../../../etc"}});
    JFrogStorage storage(&m_manager);
    ModuleManager manager(&storage, m_local.path());
    EXPECT_EQ(runFlow(manager), IUpdateManager::Error);
    const QList<QJsonObject> records = m_peer->records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).value("path").toString(), "/artifactory/generic-local/manifests/update.json");
}

} // namespace
