#include "CloudTestSupport.h"

#include <cloudaccount/CrashDumpUploader.h>
#include <cloudaccount/FlightLogbookUploader.h>

#include <peers/PythonPeer.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace korv;
using korv::test::LogCapture;
using korv::test::SettingsFixture;

namespace {

constexpr const char* keyId = "AKIAIOSFODNN7EXAMPLE";
constexpr const char* secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

class UploadTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qunsetenv("KorvaneLogbookDatabase");
        qunsetenv("KorvaneCrashDumpDatabase");
        ASSERT_TRUE(m_peer.start()) << qPrintable(m_peer.errorString());
        for (const char* environment : {"test", "prod"}) {
            QSettings settings;
            settings.beginGroup(QString("cloud/sqs/%1").arg(environment));
            settings.setValue("keyId", keyId);
            settings.setValue("secret", secret);
            settings.setValue("flightQueueUrl", queue(QString("flights-%1").arg(environment)));
            settings.setValue("crashDumpQueueUrl", queue(QString("crashdumps-%1").arg(environment)));
        }
    }

    void TearDown() override
    {
        qunsetenv("KorvaneLogbookDatabase");
        qunsetenv("KorvaneCrashDumpDatabase");
    }

    QString queue(const QString& name) const { return m_peer.url("/123456789012/" + name).toString(); }

    static bool waitFor(QSignalSpy& spy, int count, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (spy.size() < count && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        return spy.size() >= count;
    }

    korv::testing::PythonPeer m_peer{korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/sqs_stub.py"),
                                     {"--key-id", keyId, "--secret", secret}};
};

} // namespace

TEST_F(UploadTest, FlightGoesUnchangedWithTheVersionAttribute)
{
    FlightLogbookUploader uploader("4.2.1");
    EXPECT_EQ(uploader.softwareVersion(), "4.2.1");
    QSignalSpy uploaded(&uploader, &IFlightLogbookUploader::flightUploaded);
    const QString flight = QString::fromUtf8("{ \"name\": \"Île – 東京 +&=%\",\n\"n\": [1, 2] }");
    uploader.uploadFlight("f1", flight);
    ASSERT_TRUE(waitFor(uploaded, 1));
    EXPECT_EQ(uploaded.at(0).at(0).toString(), "f1");
    EXPECT_TRUE(uploaded.at(0).at(1).toBool());

    const auto records = m_peer.records();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject message = records.at(0);
    EXPECT_TRUE(message.value("signatureOk").toBool());
    EXPECT_EQ(message.value("signedHeaders").toString(), "content-type;host;x-amz-date");
    EXPECT_EQ(message.value("path").toString(), "/");
    EXPECT_EQ(message.value("action").toString(), "SendMessage");
    EXPECT_EQ(message.value("version").toString(), "2012-11-05");
    EXPECT_EQ(message.value("queueUrl").toString(), queue("flights-prod"));
    EXPECT_EQ(message.value("body").toString(), flight);
    const QJsonArray attributes = message.value("attributes").toArray();
    ASSERT_EQ(attributes.size(), 1);
    EXPECT_EQ(attributes.at(0).toObject(),
              (QJsonObject{{"name", "lumeris_version"}, {"type", "String"}, {"value", "4.2.1"}}));
}

TEST_F(UploadTest, CrashDumpBodyIsIndentedSortedJson)
{
    CrashDumpUploader uploader;
    QSignalSpy uploaded(&uploader, &CrashDumpUploader::uploaded);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString dump = QString::fromUtf8("Thread 0 crashed:\n  at \"main\" – ünïcode\tend");
    uploader.upload("d1", dump);
    ASSERT_TRUE(waitFor(uploaded, 1));
    EXPECT_EQ(uploaded.at(0).at(0).toString(), "d1");
    EXPECT_TRUE(uploaded.at(0).at(1).toBool());

    const auto records = m_peer.records();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject message = records.at(0);
    EXPECT_TRUE(message.value("signatureOk").toBool());
    EXPECT_EQ(message.value("queueUrl").toString(), queue("crashdumps-prod"));
    EXPECT_TRUE(message.value("attributes").toArray().isEmpty());
    const QString body = message.value("body").toString();
    EXPECT_EQ(body, message.value("pythonForm").toString());
    const QJsonObject sent = QJsonDocument::fromJson(body.toUtf8()).object();
    EXPECT_EQ(sent.keys(), (QStringList{"crashdump", "datetime_utc", "id"}));
    EXPECT_EQ(sent.value("crashdump").toString(), dump);
    EXPECT_EQ(sent.value("id").toString(), "d1");
    EXPECT_GE(sent.value("datetime_utc").toInteger(), before);
    EXPECT_LE(sent.value("datetime_utc").toInteger(), QDateTime::currentSecsSinceEpoch());
}

TEST_F(UploadTest, TheEnvironmentPicksTheQueue)
{
    struct Case {
        const char* value; // null: unset
        const char* queue;
    };
    for (const Case& c : {Case{nullptr, "crashdumps-prod"}, Case{"test", "crashdumps-test"},
                          Case{"TEST", "crashdumps-prod"}, Case{"prod", "crashdumps-prod"}}) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            qputenv("KorvaneCrashDumpDatabase", c.value);
        else
            qunsetenv("KorvaneCrashDumpDatabase");
        CrashDumpUploader uploader;
        QSignalSpy uploaded(&uploader, &CrashDumpUploader::uploaded);
        m_peer.clearRecords();
        uploader.upload("d", "x");
        ASSERT_TRUE(waitFor(uploaded, 1));
        const auto records = m_peer.records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.at(0).value("queueUrl").toString(), queue(c.queue));
    }
    qputenv("KorvaneLogbookDatabase", "test");
    FlightLogbookUploader flights("1.0");
    QSignalSpy uploaded(&flights, &IFlightLogbookUploader::flightUploaded);
    m_peer.clearRecords();
    flights.uploadFlight("f", "{}");
    ASSERT_TRUE(waitFor(uploaded, 1));
    EXPECT_EQ(m_peer.records().value(0).value("queueUrl").toString(), queue("flights-test"));
}

TEST_F(UploadTest, FailuresAreReportedWithTheirMessage)
{
    LogCapture log("cloudaccount.default");
    QSettings().setValue("cloud/sqs/prod/flightQueueUrl", queue("broken"));
    FlightLogbookUploader uploader("1.0");
    QSignalSpy uploaded(&uploader, &IFlightLogbookUploader::flightUploaded);
    uploader.uploadFlight("f1", "{}");
    ASSERT_TRUE(waitFor(uploaded, 1));
    EXPECT_EQ(uploaded.at(0).at(0).toString(), "f1");
    EXPECT_FALSE(uploaded.at(0).at(1).toBool());
    EXPECT_TRUE(log.joined().contains("Error sending message to " + queue("broken") + ": Queue is on fire"))
        << qPrintable(log.joined());

    // Another secret: the stub's signer disagrees.
    QSettings().setValue("cloud/sqs/prod/flightQueueUrl", queue("flights-prod"));
    QSettings().setValue("cloud/sqs/prod/secret", "another-secret-of-forty-characters-000000");
    uploader.uploadFlight("f2", "{}");
    ASSERT_TRUE(waitFor(uploaded, 2));
    EXPECT_EQ(uploaded.at(1).at(0).toString(), "f2");
    EXPECT_FALSE(uploaded.at(1).at(1).toBool());
    EXPECT_TRUE(log.joined().contains("does not match the signature you provided"));
    EXPECT_FALSE(log.joined().contains("another-secret"));

    // Nobody listening.
    QSettings().setValue("cloud/sqs/prod/secret", secret);
    QSettings().setValue("cloud/sqs/prod/flightQueueUrl", "http://127.0.0.1:1/123456789012/none");
    uploader.uploadFlight("f3", "{}");
    ASSERT_TRUE(waitFor(uploaded, 3));
    EXPECT_FALSE(uploaded.at(2).at(1).toBool());
}

TEST_F(UploadTest, AnswersInReverseOrderCarryTheirOwnIds)
{
    FlightLogbookUploader uploader("1.0");
    QSignalSpy uploaded(&uploader, &IFlightLogbookUploader::flightUploaded);
    uploader.uploadFlight("first", "slow flight");
    QTest::qWait(100);
    uploader.uploadFlight("second", "quick flight");
    ASSERT_TRUE(waitFor(uploaded, 2));
    EXPECT_EQ(uploaded.at(0).at(0).toString(), "second");
    EXPECT_EQ(uploaded.at(1).at(0).toString(), "first");
    EXPECT_TRUE(uploaded.at(0).at(1).toBool());
    EXPECT_TRUE(uploaded.at(1).at(1).toBool());
}

TEST_F(UploadTest, AnUploaderGoneBeforeTheAnswerGetsNothing)
{
    QObject witness;
    int delivered = 0;
    auto uploader = std::make_unique<CrashDumpUploader>();
    QObject::connect(uploader.get(), &CrashDumpUploader::uploaded, &witness, [&delivered] { ++delivered; });
    uploader->upload("d1", "slow dump");
    QTest::qWait(100);
    uploader.reset();
    QTest::qWait(1000);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(m_peer.records().size(), 1);
}

TEST_F(UploadTest, EmptySettingsSendNothing)
{
    for (const char* missing : {"keyId", "secret", "flightQueueUrl"}) {
        SCOPED_TRACE(missing);
        const QString key = QString("cloud/sqs/prod/") + missing;
        const QVariant kept = QSettings().value(key);
        QSettings().remove(key);
        FlightLogbookUploader uploader("1.0");
        QSignalSpy uploaded(&uploader, &IFlightLogbookUploader::flightUploaded);
        uploader.uploadFlight("f1", "{}");
        EXPECT_TRUE(uploaded.isEmpty()); // answered from the event loop
        ASSERT_TRUE(waitFor(uploaded, 1));
        EXPECT_EQ(uploaded.at(0).at(0).toString(), "f1");
        EXPECT_FALSE(uploaded.at(0).at(1).toBool());
        QSettings().setValue(key, kept);
    }
    QSettings().clear();
    CrashDumpUploader crashes;
    QSignalSpy uploaded(&crashes, &CrashDumpUploader::uploaded);
    crashes.upload("d1", "x");
    ASSERT_TRUE(waitFor(uploaded, 1));
    EXPECT_FALSE(uploaded.at(0).at(1).toBool());
    EXPECT_TRUE(m_peer.records().isEmpty());
}
