/*
 * Runs a real updater against a fake firmware service on the loopback interface and checks both
 * sides. The fixture aims the updater at the service's port and records its signals with spies.
 * The tests send small packages, then use `control` to make the service act as the drone and
 * `events` to read what it saw. The main flow and the loss of the WebSocket while flashing are run
 * with both opening orders.
 */
#include <firmwareservice/FirmwareServiceFixture.h>

#include <firmwareupdater/FirmwareUpdater.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

using korv::FirmwareUpdater;
using korv::IFirmwareUpdater;
using veldratest::LogCapture;

namespace {

using Progress = QList<QVariant>;

// Builds the arguments of one `progress` signal in signal order, so that a recorded spy entry can
// be compared with it as a whole.
Progress progressOf(int step, int total, const QString& topic, qulonglong value, qulonglong of)
{
    return {step, total, topic, value, of};
}

class FirmwareUpdaterTest : public korv::test::FirmwareServiceFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the service's port is read below.
        FirmwareServiceFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_updater.setTarget(QHostAddress::LocalHost, m_service->port());
    }

    QString writePackage(const QString& name, const QByteArray& content)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        // The file is closed when `file` goes out of scope here, so the content is on disk before
        // the updater opens the path.
        return path;
    }

    /// Whether the upload request is over (its reply, a child of the
    /// updater, is released when it finishes).
    bool uploadOver() const { return m_updater.findChild<QNetworkReply*>() == nullptr; }

    /// Sends a package and waits until the upload is over.
    void sendAndWaitForUpload(const QString& path)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
        ASSERT_TRUE(m_updater.send(path));
        QTRY_VERIFY_WITH_TIMEOUT(uploadOver(), 10000);
    }

    // The order of the members matters: the updater takes the network manager, and the spies take
    // the updater. Destruction runs the other way round, so the manager outlives the updater that
    // does not own it.
    QTemporaryDir m_dir;
    QNetworkAccessManager m_network;
    FirmwareUpdater m_updater{nullptr, &m_network};
    // The spies are connected before any test body runs, so signals emitted from within `send`
    // itself are counted too.
    QSignalSpy m_started{&m_updater, &IFirmwareUpdater::started};
    QSignalSpy m_progress{&m_updater, &IFirmwareUpdater::progress};
    QSignalSpy m_messages{&m_updater, &IFirmwareUpdater::message};
    QSignalSpy m_finished{&m_updater, &IFirmwareUpdater::finished};
};

/// The updater over a service whose WebSocket opens at once, or only once
/// the upload has arrived (as a slow WebSocket would): the update is the same.
class FirmwareUpdaterOrderTest : public FirmwareUpdaterTest, public ::testing::WithParamInterface<bool>
{
protected:
    QStringList serviceArguments() const override
    {
        // False leaves the service's default order; true adds the option that holds the WebSocket
        // back until the upload is in.
        return GetParam() ? QStringList{QStringLiteral("--websocket-after-upload")} : QStringList{};
    }
};

INSTANTIATE_TEST_SUITE_P(WebSocket, FirmwareUpdaterOrderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs in the test report: false becomes "AtOnce" and
                             // true becomes "AfterTheUpload".
                             return info.param ? "AfterTheUpload" : "AtOnce";
                         });

TEST(IFirmwareUpdaterTest, TargetAndManager)
{
    // Declared before the updater so that it is destroyed after it.
    QNetworkAccessManager network;
    FirmwareUpdater updater(nullptr, &network);
    EXPECT_TRUE(updater.targetAddress().isNull());
    EXPECT_EQ(updater.targetPort(), 0);
    EXPECT_EQ(updater.updateManager(), nullptr);
    EXPECT_FALSE(updater.isRunning());
    // With no upload there is nothing to stop, so `cancel` reports false even before a target is
    // set.
    EXPECT_FALSE(updater.cancel());
    updater.setTarget(QHostAddress(QStringLiteral("192.168.41.1")), 8080);
    EXPECT_EQ(updater.targetAddress(), QHostAddress(QStringLiteral("192.168.41.1")));
    EXPECT_EQ(updater.targetPort(), 8080);
}

TEST_P(FirmwareUpdaterOrderTest, UploadsTheFileBesideTheWebSocketThenFollowsTheFlashing)
{
    // Ten bytes, which is the size expected below both in the progress signal and in the part the
    // service received.
    const QByteArray content("0123456789");
    const QString path = writePackage(QStringLiteral("brenna_2.1.0.swu"), content);
    ASSERT_TRUE(m_updater.send(path));
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_TRUE(m_updater.isRunning());
    // A second send while the upload runs is refused without a signal.
    EXPECT_FALSE(m_updater.send(path));
    // The count is still one, so the refused call did not emit `started` again.
    EXPECT_EQ(m_started.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(uploadOver(), 10000);
    // The upload is over but the update is not: `cancel` has no request left to stop, while
    // `isRunning` stays true for the flashing.
    EXPECT_FALSE(m_updater.cancel());
    EXPECT_TRUE(m_updater.isRunning());
    EXPECT_TRUE(m_finished.isEmpty());
    // Progress is expected in bytes of the package: 10 of 10, although the multipart body around
    // the file is longer than that.
    EXPECT_TRUE(m_progress.contains(progressOf(0, 1, QStringLiteral("Uploading..."), 10, 10)));

    // What the service saw: one part with the exact bytes, and the WebSocket
    // (the updater opens both at once: either may come first).
    QTRY_VERIFY_WITH_TIMEOUT(!events(QStringLiteral("upload")).isEmpty(), 5000);
    ASSERT_TRUE(webSocketOpened());
    ASSERT_EQ(events(QStringLiteral("ws-open")).size(), 1);
    const QJsonObject opened = events(QStringLiteral("ws-open")).first();
    // 13 is the version number of the standard WebSocket protocol.
    EXPECT_EQ(opened.value("version").toString(), QStringLiteral("13"));
    EXPECT_TRUE(opened.value("origin").isNull() || opened.value("origin").toString().isEmpty());
    ASSERT_EQ(events(QStringLiteral("upload")).size(), 1);
    const QJsonObject upload = events(QStringLiteral("upload")).first();
    EXPECT_EQ(upload.value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(upload.value("content_type").toString(), QStringLiteral("multipart/form-data"));
    EXPECT_EQ(upload.value("boundary").toString(), QStringLiteral("a1246c881f0649ee4ea869309448c157"));
    const QJsonArray parts = upload.value("parts").toArray();
    ASSERT_EQ(parts.size(), 1);
    const QJsonObject part = parts[0].toObject();
    EXPECT_EQ(part.value("name").toString(), QStringLiteral("file"));
    EXPECT_EQ(part.value("filename").toString(), QStringLiteral("brenna_2.1.0.swu"));
    EXPECT_EQ(part.value("size").toInt(), 10);
    // The service reports a digest instead of the bytes, so equal digests show that the content
    // arrived unchanged.
    EXPECT_EQ(part.value("sha256").toString(),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));

    // Steps with numbers as texts, and as JSON numbers (read as 0).
    m_progress.clear();
    // Both counts are expected one higher than in the message: step "0" becomes 1 and number "3"
    // becomes 4. The percentage is passed on as 40 of a fixed 100.
    control("/control/send", R"({"type":"step","number":"3","step":"0","name":"rootfs","percent":"40"})");
    QTRY_COMPARE_WITH_TIMEOUT(m_progress.size(), 1, 5000);
    EXPECT_EQ(m_progress[0], progressOf(1, 4, QStringLiteral("Flashing: rootfs"), 40, 100));
    // The JSON numbers 3 and 2 are not texts and read as 0, which gives step 1 of 1; the percent
    // "x" reads as 0 as well.
    control("/control/send", R"({"type":"step","number":3,"step":2,"name":"boot","percent":"x"})");
    QTRY_COMPARE_WITH_TIMEOUT(m_progress.size(), 2, 5000);
    EXPECT_EQ(m_progress[1], progressOf(1, 1, QStringLiteral("Flashing: boot"), 0, 100));

    control("/control/send", R"({"type":"message","text":"Rebooting"})");
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 1, 5000);
    EXPECT_EQ(m_messages[0][0].toString(), QStringLiteral("Rebooting"));

    {
        LogCapture log;
        control("/control/send", "{not json");
        control("/control/send", R"({"type":"status","status":"FAILED"})");
        control("/control/send", R"({"type":"other"})");
        // Exactly one warning is expected for three messages: the malformed text causes it, the
        // two well-formed ones do not.
        QTRY_COMPARE_WITH_TIMEOUT(log.find(QtWarningMsg, QStringLiteral("Corrupted JSON:")).size(), 1, 5000);
        // The other two messages have no visible effect to wait for, so this gives them time to
        // arrive before the checks that nothing changed.
        QTest::qWait(100);
    }
    // An unknown status and an unknown type change nothing.
    EXPECT_TRUE(m_updater.isRunning());
    EXPECT_TRUE(m_finished.isEmpty());
    EXPECT_EQ(m_progress.size(), 2);
    EXPECT_EQ(m_messages.size(), 1);

    // The one status that ends the update with success; the "FAILED" sent above left it running.
    control("/control/send", R"({"type":"status","status":"SUCCESS"})");
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 5000);
    EXPECT_TRUE(m_finished[0][0].toBool());
    EXPECT_FALSE(m_updater.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!events(QStringLiteral("ws-closed")).isEmpty(), 5000);
    // 1000 is the WebSocket code for a normal closure, so the updater closed the connection
    // properly instead of dropping it.
    EXPECT_EQ(events(QStringLiteral("ws-closed")).first().value("code").toInt(), 1000);
    // The socket closing after the success must not be taken for a lost drone: a second `finished`
    // would show up during this wait.
    QTest::qWait(100);
    EXPECT_EQ(m_finished.size(), 1);
}

TEST_F(FirmwareUpdaterTest, ARefusedUploadEndsTheUpdate)
{
    ASSERT_TRUE(m_updater.send(writePackage(QStringLiteral("refuse.swu"), "payload")));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);
    EXPECT_FALSE(m_finished[0][0].toBool());
    EXPECT_FALSE(m_updater.isRunning());
    // The WebSocket was opened beside the upload, so a refused upload has to close it as well.
    QTRY_VERIFY_WITH_TIMEOUT(!events(QStringLiteral("ws-closed")).isEmpty(), 5000);
    EXPECT_EQ(events(QStringLiteral("ws-closed")).first().value("code").toInt(), 1000);
    // A new upload is accepted afterwards.
    EXPECT_TRUE(m_updater.send(writePackage(QStringLiteral("again.swu"), "payload")));
    // Two in all: one from the refused upload and one from the new one.
    EXPECT_EQ(m_started.size(), 2);
}

TEST_F(FirmwareUpdaterTest, CancelStopsTheUploadOnly)
{
    // 4 << 20 is 4,194,304 bytes, and `cancel` follows without a wait in between, so the request
    // is still running when it is stopped.
    ASSERT_TRUE(m_updater.send(writePackage(QStringLiteral("big.swu"), QByteArray(4 << 20, 'x'))));
    EXPECT_TRUE(m_updater.cancel());
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);
    EXPECT_FALSE(m_finished[0][0].toBool());
    EXPECT_FALSE(m_updater.isRunning());
    // The update has ended, so a second `cancel` finds no request.
    EXPECT_FALSE(m_updater.cancel());

    // Flashing cannot be cancelled.
    sendAndWaitForUpload(writePackage(QStringLiteral("small.swu"), "x"));
    EXPECT_FALSE(m_updater.cancel());
    EXPECT_TRUE(m_updater.isRunning());

    // A send while flashing starts a new upload.
    sendAndWaitForUpload(writePackage(QStringLiteral("next.swu"), "y"));
    // One `started` for each of the three sends, the cancelled one included.
    EXPECT_EQ(m_started.size(), 3);
    // Two uploads for three sends: the cancelled one never counts as received by the service.
    QTRY_COMPARE_WITH_TIMEOUT(events(QStringLiteral("upload")).size(), 2, 5000);
    EXPECT_EQ(events(QStringLiteral("upload")).last().value("parts").toArray()[0].toObject().value("filename").toString(),
              QStringLiteral("next.swu"));
}

// The user picks the package: what is missing or not a regular file (a
// pipe, whose opening would hold the window for ever; a device; a folder; a
// link to one of them) is refused at once, without being opened, with a
// warning that says why, and without a signal.
TEST_F(FirmwareUpdaterTest, AMissingFileOrOneThatIsNotARegularFileIsRefusedWithoutASignal)
{
    const QStringList refused = veldratest::makeRefusedFiles(QDir(m_dir.path()), QStringLiteral(".swu"), true);
    ASSERT_FALSE(refused.isEmpty());
    // The same path as the pipe among the refused files, so the watch below sees whether `send`
    // opens it.
    const QString pipe = QDir(m_dir.path()).filePath(QStringLiteral("pipe.swu"));
    // The missing file is put in front of the list, so it passes through the same checks as the
    // files that exist but are refused.
    for (const QString& path : QStringList{QDir(m_dir.path()).filePath(QStringLiteral("missing.swu"))} + refused) {
        SCOPED_TRACE(path.toStdString());
        // A new capture for each path, so that the single warning expected below belongs to this
        // path.
        LogCapture log;
        {
            // The watch covers the `send` call and ends with the inner block, before the log is
            // examined.
            veldratest::PipeWatch watch(pipe);
            EXPECT_FALSE(m_updater.send(path));
            EXPECT_FALSE(watch.opened()) << "the pipe was opened";
        }
        const auto warnings = log.find(QtWarningMsg, QStringLiteral("ERR: Could not open file for reading"));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().text.contains(path)) << qPrintable(warnings.first().text);
    }
    // Leaves time for a late signal or request, since the checks below are all about things that
    // must not happen.
    QTest::qWait(200);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(m_finished.isEmpty());
    EXPECT_TRUE(m_progress.isEmpty());
    EXPECT_FALSE(m_updater.isRunning());
    EXPECT_TRUE(events(QStringLiteral("upload")).isEmpty());
}

TEST_P(FirmwareUpdaterOrderTest, TheDroneClosingTheWebSocketWhileFlashingEndsTheUpdate)
{
    sendAndWaitForUpload(writePackage(QStringLiteral("brenna.swu"), "firmware"));
    ASSERT_TRUE(m_updater.isRunning());
    // The service can only close a WebSocket that is open, and in the late variant it opens after
    // the upload has arrived.
    ASSERT_TRUE(webSocketOpened());
    EXPECT_EQ(control("/control/close"), QByteArray("1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 5000);
    EXPECT_FALSE(m_finished[0][0].toBool());
    EXPECT_FALSE(m_updater.isRunning());
    // Losing the socket must end the update once, so the count is checked again after a short
    // wait.
    QTest::qWait(100);
    EXPECT_EQ(m_finished.size(), 1);
}

TEST_F(FirmwareUpdaterTest, AnUploadThatSucceedsWithoutTheWebSocketEndsTheUpdate)
{
    // The service closes the WebSocket at once and answers the upload
    // afterwards: no status can ever come.
    korv::testing::PythonPeer other(QStringLiteral(FIRMWARE_SERVICE_FAKE),
                                   {QStringLiteral("--close-websocket")});
    // A second service with its own option, beside the one the fixture started.
    ASSERT_TRUE(other.start()) << qPrintable(other.errorString());
    // Replaces the target set in `SetUp`; the next `send` goes to this service.
    m_updater.setTarget(QHostAddress::LocalHost, other.port());
    ASSERT_TRUE(m_updater.send(writePackage(QStringLiteral("brenna.swu"), "firmware")));
    // The end has to come from the updater noticing the closed socket, as the upload itself
    // succeeds and no message follows.
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);
    EXPECT_FALSE(m_finished[0][0].toBool());
    EXPECT_FALSE(m_updater.isRunning());
    EXPECT_TRUE(uploadOver());
}

} // namespace
