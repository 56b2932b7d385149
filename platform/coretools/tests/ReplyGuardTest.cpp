// The bounds of one network answer, against the hostile peer of
// testing/peers on 127.0.0.1 and 127.0.0.2.
#include <coretools/ReplyGuard.h>

#include <peers/PythonPeer.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <veldratest/ProcessMemory.h>

#include <memory>

using korv::ReplyGuard;

namespace {

class ReplyGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_peer = std::make_unique<korv::testing::PythonPeer>(
            korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/hostile_peer.py"),
            QStringList{"--route", "/big", "large:2000",       "--route", "/quiet", "unannounced:5000",
                        "--route", "/small", "large:500",     "--route", "/endless", "endless",
                        "--route", "/drip", "drip",           "--route", "/stall", "stall",
                        "--route", "/away", "redirect",       "--route", "/here", "samehost",
                        "--route", "/headers", "headers"});
        ASSERT_TRUE(m_peer->start()) << qPrintable(m_peer->errorString());
    }

    void TearDown() override { ReplyGuard::setTimeLimitsForTesting(0, 0); }

    struct Outcome
    {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString failure;
        QString errorString;
        QByteArray body;
    };

    /// A GET of the peer's path through a guard, to its end; aborted from
    /// outside at its first byte, or after `abortAfterMs` when not negative.
    Outcome fetch(const QString& path, const ReplyGuard::Limits& limits, bool abortAtFirstByte = false,
                  int abortAfterMs = -1)
    {
        QNetworkRequest request(m_peer->url(path));
        ReplyGuard::prepare(request, limits.credentials);
        if (limits.credentials)
            request.setRawHeader("Authorization", "Basic c2VjcmV0");
        QNetworkReply* reply = m_manager.get(request);
        ReplyGuard* guard = ReplyGuard::watch(reply, limits);
        Outcome outcome;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            outcome.body += guard->take();
            if (abortAtFirstByte)
                reply->abort();
        });
        if (abortAfterMs >= 0)
            QTimer::singleShot(abortAfterMs, reply, &QNetworkReply::abort);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        EXPECT_TRUE(finished.wait(30000));
        outcome.body += guard->take();
        outcome.error = reply->error();
        outcome.failure = guard->failure();
        outcome.errorString = guard->errorString();
        reply->deleteLater();
        return outcome;
    }

    /// The records of requests that reached 127.0.0.2.
    QList<QJsonObject> requestsOnSecondHost()
    {
        QList<QJsonObject> second;
        for (const QJsonObject& record : m_peer->records()) {
            if (record.value("server").toString() == QLatin1String("127.0.0.2"))
                second << record;
        }
        return second;
    }

    /// The paths of the records, each once, in the order first asked for.
    static QStringList pathsAskedFor(const QList<QJsonObject>& records)
    {
        QStringList paths;
        for (const QJsonObject& record : records) {
            const QString path = record.value("path").toString();
            if (!paths.contains(path))
                paths << path;
        }
        return paths;
    }

    QNetworkAccessManager m_manager;
    std::unique_ptr<korv::testing::PythonPeer> m_peer;
};

TEST_F(ReplyGuardTest, AnswersBeyondTheSizeBoundAreCutOff)
{
    struct Case
    {
        const char* path;
        qint64 maxBytes;
        const char* failure; // empty: the answer arrives whole
        int size;
    };
    const Case cases[] = {
        {"/small", 1000, "", 500},
        {"/small", 500, "", 500},
        {"/big", 1000, "announces 2000 bytes, more than 1000 bytes", 0},
        {"/quiet", 1000, "is larger than 1000 bytes", 0},
        {"/endless", 1 << 20, "is larger than 1 MiB", 0},
        {"/big", -1, "", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.maxBytes));
        ReplyGuard::Limits limits;
        limits.maxBytes = c.maxBytes;
        const Outcome outcome = fetch(QString::fromLatin1(c.path), limits);
        if (QByteArray(c.failure).isEmpty()) {
            EXPECT_EQ(outcome.error, QNetworkReply::NoError) << qPrintable(outcome.errorString);
            EXPECT_TRUE(outcome.failure.isEmpty());
            EXPECT_EQ(outcome.body.size(), c.size);
        } else {
            EXPECT_NE(outcome.error, QNetworkReply::NoError);
            EXPECT_TRUE(outcome.failure.contains(QLatin1String(c.failure))) << qPrintable(outcome.failure);
            EXPECT_TRUE(outcome.failure.contains(QLatin1String("127.0.0.1"))) << qPrintable(outcome.failure);
            EXPECT_EQ(outcome.errorString, outcome.failure);
            EXPECT_LE(outcome.body.size(), c.maxBytes);
        }
    }
}

TEST_F(ReplyGuardTest, StalledAndEndlessSlowAnswersFailInTime)
{
    // Short limits only here: a loaded machine may well pause a normal answer
    // for longer than these.
    ReplyGuard::setTimeLimitsForTesting(700, 1500);
    ReplyGuard::Limits limits;
    limits.maxBytes = 1 << 20;
    const Outcome stalled = fetch("/stall", limits);
    EXPECT_NE(stalled.error, QNetworkReply::NoError);
    EXPECT_EQ(stalled.failure.toStdString(), "No data received from 127.0.0.1 for 0.7 s");

    // A drip keeps the transfer alive: only a deadline ends it.
    limits.deadlineMs = 60000; // shortened to 1.5 s by the test's limits
    const Outcome dripped = fetch("/drip", limits);
    EXPECT_NE(dripped.error, QNetworkReply::NoError);
    EXPECT_EQ(dripped.failure.toStdString(), "The answer from 127.0.0.1 did not arrive within 1.5 s");
    EXPECT_GT(dripped.body.size(), 0);
}

TEST_F(ReplyGuardTest, CredentialsFollowRedirectsOnlyToTheirOrigin)
{
    ReplyGuard::Limits limits;
    limits.credentials = true;
    const Outcome refused = fetch("/away/file", limits);
    EXPECT_NE(refused.error, QNetworkReply::NoError);
    EXPECT_TRUE(refused.failure.contains(QStringLiteral("Refused a redirect to http://127.0.0.2:%1").arg(m_peer->port())))
        << qPrintable(refused.failure);
    EXPECT_TRUE(requestsOnSecondHost().isEmpty());

    m_peer->clearRecords();
    const Outcome followed = fetch("/here/file", limits);
    EXPECT_EQ(followed.error, QNetworkReply::NoError) << qPrintable(followed.errorString);
    EXPECT_EQ(followed.body, "landed");
    // Qt sends a GET once more when the kept connection it chose closes under
    // it, which a loaded machine brings about now and then: the paths asked
    // for count, not the requests.
    const QList<QJsonObject> records = m_peer->records();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(pathsAskedFor(records), QStringList({"/here/file", "/landed/here/file"}));
    for (const QJsonObject& record : records) {
        if (record.value("path").toString() == "/landed/here/file") {
            EXPECT_EQ(record.value("authorization").toString(), "Basic c2VjcmV0");
        }
    }

    // Without credentials a redirect to another host is followed.
    m_peer->clearRecords();
    const Outcome elsewhere = fetch("/away/file", ReplyGuard::Limits());
    EXPECT_EQ(elsewhere.error, QNetworkReply::NoError) << qPrintable(elsewhere.errorString);
    EXPECT_EQ(elsewhere.body, "landed");
    EXPECT_EQ(pathsAskedFor(requestsOnSecondHost()), QStringList({"/landed/away/file"}));
}

// A server that sends header lines without end, as fast as they go: the
// fetch fails (no data counts as arrived, so the stall time-out ends it, or
// the owner aborts it) and nothing of it runs on: the server sees the
// connection end, and the process's processor time and memory stop growing
// with the failure.
TEST_F(ReplyGuardTest, EndlessHeadersStopWhenTheFetchFails)
{
    ReplyGuard::setTimeLimitsForTesting(800, 0);
    const struct
    {
        const char* name;
        int abortAfterMs;
        const char* failure;
    } cases[] = {
        {"the guard gives up", -1, "No data received from 127.0.0.1 for 0.8 s"},
        {"aborted from outside", 300, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer->clearRecords();
        const Outcome outcome = fetch("/headers", ReplyGuard::Limits(), false, c.abortAfterMs);
        EXPECT_NE(outcome.error, QNetworkReply::NoError);
        EXPECT_EQ(outcome.failure.toStdString(), c.failure);

        EXPECT_TRUE(m_peer->waitForRecord([](const QJsonObject& record) { return record.contains("ended"); }))
            << "the server still sends to the failed fetch";
        // Over the next second and a half, a reading that went on would take
        // most of a core and some hundred KiB a second.
        const double cpuThen = veldratest::processCpuSeconds();
        const qint64 memoryThen = veldratest::processMemory(0, "VmRSS:");
        QThread::msleep(1500);
        EXPECT_LT(veldratest::processCpuSeconds() - cpuThen, 0.2) << "the reading of the headers went on";
        if (!veldratest::underAddressSanitizer) {
            EXPECT_LT(veldratest::processMemory(0, "VmRSS:") - memoryThen, 256 * 1024) << "the memory kept growing";
        }
    }
}

TEST_F(ReplyGuardTest, AnAbortFromOutsideIsNoFailureOfTheGuard)
{
    const Outcome outcome = fetch("/drip", ReplyGuard::Limits(), true);
    EXPECT_EQ(outcome.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(outcome.failure.isEmpty());
    EXPECT_EQ(outcome.errorString, QStringLiteral("Operation canceled"));
}

} // namespace
