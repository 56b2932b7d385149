/*
 * Runs the Artifactory and Azure downloaders against a local store that records the requests it
 * gets. Each test starts the store, puts files into it, builds a downloader and then compares its
 * signals with the store's records. The store is started first because that also provides the
 * settings the downloader needs. An answer comes either as fileDownloaded or as downloadError, so
 * most tests spy on both and check that the other one stayed silent.
 */
#include "UpdaterTestSupport.h"

#include <updater/AzureStorage.h>
#include <updater/JFrogStorage.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QTimer>

using namespace korv;
using korv::test::FileStoreFixture;

namespace {

/// Waits until the downloader has answered (content or error).
bool waitForOutcome(QSignalSpy& downloaded, QSignalSpy& failed, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    // Waiting on one spy cannot notice the other, so the wait is cut into slices of 50 ms and a
    // failure is seen at most about one slice late. If a signal was already emitted inside
    // downloadFile(), the loop is not entered at all.
    while (downloaded.isEmpty() && failed.isEmpty() && clock.elapsed() < timeoutMs)
        downloaded.wait(50);
    return !downloaded.isEmpty() || !failed.isEmpty();
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class StorageDownloaderTest : public FileStoreFixture
{
};

// Covers the request as the store sees it, the content handed back, and that neither the password
// nor its encoded form gets into the log.
TEST_F(StorageDownloaderTest, ArtifactorySendsBasicCredentialsAndDeliversTheFile)
{
    startStore("artifactory");
    putFile("a/b.json", "{\"x\": 1}");
    JFrogStorage storage(&m_manager);
    QSignalSpy downloaded(&storage, &IStorageDownloader::fileDownloaded);
    QSignalSpy failed(&storage, &IStorageDownloader::downloadError);

    QStringList logged;
    // The message handler is a plain function pointer, so its lambda cannot capture the local list
    // and reaches it through this static pointer.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->append(message); });
    storage.downloadFile("a/b.json");
    const bool answered = waitForOutcome(downloaded, failed);
    // Restored before the first ASSERT: a failing ASSERT returns from the test, and the handler
    // would go on writing to a destroyed list.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(answered);
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_TRUE(failed.isEmpty());
    // Without any logged text the two checks below would pass without showing anything.
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_FALSE(logged.join('\n').contains(password));
    EXPECT_FALSE(logged.join('\n').contains(QByteArray(QByteArray(user) + ':' + password).toBase64()));
    // The signal carries the path as it was asked for, without the "/artifactory/generic-local/"
    // that the request puts before it.
    EXPECT_EQ(downloaded.at(0).at(0).toString(), "a/b.json");
    EXPECT_EQ(downloaded.at(0).at(1).toByteArray(), "{\"x\": 1}");

    const auto records = m_peer->records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).value("path").toString(), "/artifactory/generic-local/a/b.json");
    EXPECT_EQ(records.at(0).value("credentials").toString(), QString("%1:%2").arg(user, password));
    EXPECT_EQ(records.at(0).value("authorization").toString(),
              "Basic " + QByteArray(QByteArray(user) + ':' + password).toBase64());
}

TEST_F(StorageDownloaderTest, ChunksArriveAsTheirConcatenationWithProgress)
{
    startStore("artifactory");
    QByteArray content;
    // Gives 23890 bytes: 10 numbers of one digit, 90 of two, 900 of three and 4000 of four, each
    // with a comma, so 20 + 270 + 3600 + 20000.
    for (int i = 0; i < 5000; ++i)
        content += QByteArray::number(i) + ',';
    putFile("slow/big.bin", content);
    JFrogStorage storage(&m_manager);
    QSignalSpy downloaded(&storage, &IStorageDownloader::fileDownloaded);
    QSignalSpy failed(&storage, &IStorageDownloader::downloadError);
    QSignalSpy progress(&storage, &IStorageDownloader::fileDownloadProgress);

    storage.downloadFile("slow/big.bin");
    ASSERT_TRUE(waitForOutcome(downloaded, failed));
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_EQ(downloaded.at(0).at(1).toByteArray(), content);
    // Hashed as the chunks arrived, and forgotten when the path is asked again.
    EXPECT_EQ(storage.sha256("slow/big.bin"), QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    // At least two signals show that the content came in pieces; the last one must give the full
    // size both as received and as total.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.last().at(0).toLongLong(), content.size());
    EXPECT_EQ(progress.last().at(1).toLongLong(), content.size());
}

// Goes through a missing file, a cut connection and an abort on one downloader; each has to give
// exactly one error and no content.
TEST_F(StorageDownloaderTest, FailuresGiveDownloadErrorOnly)
{
    startStore("artifactory");
    putFile("hang/file.bin", QByteArray(1000, 'h'));
    JFrogStorage storage(&m_manager);
    QSignalSpy downloaded(&storage, &IStorageDownloader::fileDownloaded);
    QSignalSpy failed(&storage, &IStorageDownloader::downloadError);

    // Nothing running: aborting does nothing.
    storage.abortCurrentDownload();
    EXPECT_TRUE(failed.isEmpty());

    storage.downloadFile("missing/file.bin");
    ASSERT_TRUE(waitForOutcome(downloaded, failed));
    EXPECT_EQ(failed.size(), 1);

    // A connection closed half-way through the announced length.
    putFile("cut/file.bin", QByteArray(4000, 'c'));
    // An old entry would make waitForOutcome() return at once and would spoil the count of one.
    failed.clear();
    storage.downloadFile("cut/file.bin");
    ASSERT_TRUE(waitForOutcome(downloaded, failed));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(downloaded.isEmpty());
    // The bytes received before the cut must not leave a checksum that could pass for the file's.
    EXPECT_TRUE(storage.sha256("cut/file.bin").isEmpty());

    failed.clear();
    storage.downloadFile("hang/file.bin");
    // The abort has to come from the event loop, which runs inside waitForOutcome(), while the
    // answer is still outstanding.
    QTimer::singleShot(300, &storage, [&storage] { storage.abortCurrentDownload(); });
    ASSERT_TRUE(waitForOutcome(downloaded, failed));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(downloaded.isEmpty());
}

TEST_F(StorageDownloaderTest, BadPathsRequestNothing)
{
    startStore("artifactory");
    JFrogStorage storage(&m_manager);
    QSignalSpy failed(&storage, &IStorageDownloader::downloadError);
    storage.downloadFile(QString());
    // Checked without waiting: a refused path reports its error inside the call. The same holds
    // for the leading slash below.
    EXPECT_EQ(failed.size(), 1);
    storage.downloadFile("/a/b.json");
    EXPECT_EQ(failed.size(), 2);
    EXPECT_TRUE(m_peer->records().isEmpty());
}

TEST_F(StorageDownloaderTest, UnconfiguredStoresStayOff)
{
    startStore("artifactory");
    for (const char* missing : {"cloud/artifactory/url", "cloud/artifactory/user"}) {
        // Puts back the setting that the previous pass removed, so that exactly one is missing in
        // each pass.
        startStore("artifactory");
        QSettings().remove(missing);
        JFrogStorage storage(&m_manager);
        QSignalSpy failed(&storage, &IStorageDownloader::downloadError);
        storage.downloadFile("a/b.json");
        EXPECT_EQ(failed.size(), 1) << missing;
    }
    // Only the Artifactory store has been started here, so Azure is left without its settings.
    AzureStorage azure(&m_manager);
    QSignalSpy failed(&azure, &IStorageDownloader::downloadError);
    azure.downloadFile("a/b.json");
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(m_peer->records().isEmpty());
}

// The store checks the signature of two downloads, and the test then computes the first one again
// by itself, so that an error shared by store and downloader would still show.
TEST_F(StorageDownloaderTest, AzureSignatureIsCheckedByTheStore)
{
    startStore("azure");
    putFile("dist/1.0/a.tar", "first");
    putFile("dist/1.0/b.tar", "second");
    AzureStorage storage(&m_manager);
    QSignalSpy downloaded(&storage, &IStorageDownloader::fileDownloaded);
    QSignalSpy failed(&storage, &IStorageDownloader::downloadError);

    storage.downloadFile("dist/1.0/a.tar");
    ASSERT_TRUE(waitForOutcome(downloaded, failed));
    ASSERT_EQ(downloaded.size(), 1) << "the store refused the signature";
    EXPECT_EQ(downloaded.at(0).at(1).toByteArray(), "first");

    storage.downloadFile("dist/1.0/b.tar");
    // The spy already holds the first file, so waitForOutcome() would return before the second has
    // arrived.
    ASSERT_TRUE(downloaded.wait(10000));
    EXPECT_EQ(downloaded.at(1).at(1).toByteArray(), "second");

    const auto records = m_peer->records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).value("path").toString(), "/modules/dist/1.0/a.tar");
    EXPECT_EQ(records.at(1).value("path").toString(), "/modules/dist/1.0/b.tar");
    EXPECT_EQ(records.at(0).value("x-ms-version").toString(), "2017-07-29");
    // The path is part of the signed text, so two files give different signatures even within the
    // same second.
    EXPECT_NE(records.at(0).value("authorization"), records.at(1).value("authorization"));
    EXPECT_TRUE(records.at(0).value("authorization").toString().startsWith("SharedKey veldraacct:"));

    // The date is the English form the scheme names, and the signature is the
    // HMAC of the published string to sign over it.
    const QString date = records.at(0).value("x-ms-date").toString();
    // The last four characters, " GMT", are cut off because the format has no place for them. The
    // fixed English locale keeps the day and month names independent of the system's language.
    const QDateTime parsed = QLocale(QLocale::English, QLocale::UnitedStates)
                                 .toDateTime(date.chopped(4), "ddd, dd MMM yyyy HH:mm:ss");
    EXPECT_TRUE(parsed.isValid()) << qPrintable(date);
    EXPECT_TRUE(date.endsWith(" GMT"));
    // The empty lines stand for standard headers the request does not set. The last line is
    // account, share and path, and the key is decoded from Base64 before it is used for the HMAC.
    const QByteArray signature = QMessageAuthenticationCode::hash(
        QString("GET\n\n\n\n\n\n\n\n\n\n\n\nx-ms-date:%1\nx-ms-version:2017-07-29\n/veldraacct/modules/dist/1.0/a.tar")
            .arg(date)
            .toUtf8(),
        QByteArray::fromBase64(key), QCryptographicHash::Sha256).toBase64();
    EXPECT_EQ(records.at(0).value("authorization").toString(), "SharedKey veldraacct:" + signature);
}

TEST_F(StorageDownloaderTest, AzureWithAWrongKeyIsRefused)
{
    startStore("azure");
    putFile("a.tar", "x");
    // Well-formed Base64 of 32 bytes, so the request is still signed and sent, and it is the store
    // that turns it down.
    QSettings().setValue("cloud/azure/key", QByteArray("another-key-of-some-length-32byt").toBase64());
    AzureStorage storage(&m_manager);
    QSignalSpy downloaded(&storage, &IStorageDownloader::fileDownloaded);
    QSignalSpy failed(&storage, &IStorageDownloader::downloadError);
    storage.downloadFile("a.tar");
    ASSERT_TRUE(waitForOutcome(downloaded, failed));
    EXPECT_EQ(failed.size(), 1);
    const auto records = m_peer->records();
    // One record proves that the refusal came from the store and not from the downloader before
    // sending.
    ASSERT_EQ(records.size(), 1);
    EXPECT_FALSE(records.at(0).value("authorised").toBool());
}
