// The login client and the queue uploader against the hostile peer of
// testing/peers: a redirect to another host, an answer without end and a
// stalled one each fail with a text that names the host, and the
// credentials never reach the second host.
#include "CloudTestSupport.h"

#include <cloudaccount/FlightLogbookUploader.h>
#include <cloudaccount/OktaLoginClient.h>

#include <coretools/ReplyGuard.h>
#include <peers/PythonPeer.h>

#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>

using namespace korv;
using korv::test::LogCapture;
using korv::test::SettingsFixture;

namespace {

class HostileServerTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qunsetenv("KorvaneLogbookDatabase");
        ReplyGuard::setTimeLimitsForTesting(800, 0);
        QSettings settings;
        settings.setValue("cloud/login/apiToken", "token-of-the-login-service");
        settings.setValue("cloud/sqs/prod/keyId", "AKIAIOSFODNN7EXAMPLE");
        settings.setValue("cloud/sqs/prod/secret", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
    }
    void TearDown() override { ReplyGuard::setTimeLimitsForTesting(0, 0); }

    /// Logs in at the peer; answers the failure text.
    static QString login(const korv::testing::PythonPeer& peer)
    {
        QNetworkAccessManager manager;
        OktaLoginClient client(&manager);
        client.setBaseUrl(peer.url(QString()).toString());
        QSignalSpy succeeded(&client, &IUserLoginClient::authenticated);
        QSignalSpy failed(&client, &IUserLoginClient::authenticationFailed);
        client.authenticate(Credentials("jane", "her-password"));
        EXPECT_TRUE(failed.wait(20000));
        EXPECT_TRUE(succeeded.isEmpty());
        return failed.isEmpty() ? QString() : failed.at(0).at(0).toString();
    }

    /// Uploads a flight to a queue at the peer; answers what the uploader logged.
    static QString upload(const korv::testing::PythonPeer& peer)
    {
        QSettings().setValue("cloud/sqs/prod/flightQueueUrl", peer.url("/123456789012/flights").toString());
        LogCapture log("cloudaccount.default");
        FlightLogbookUploader uploader("1.0");
        QSignalSpy uploaded(&uploader, &IFlightLogbookUploader::flightUploaded);
        uploader.uploadFlight("f1", "{}");
        EXPECT_TRUE(uploaded.wait(20000));
        EXPECT_FALSE(uploaded.value(0).value(1).toBool());
        return log.joined();
    }
};

TEST_F(HostileServerTest, FailuresNameTheHostAndCredentialsStayHome)
{
    struct Case
    {
        const char* sender;
        const char* mode; // of the hostile peer, for every path
        const char* expected;
    };
    const Case cases[] = {
        {"login", "redirect", "Refused a redirect to http://127.0.0.2:%1"},
        {"login", "endless", "The answer from 127.0.0.1 is larger than 1 MiB"},
        {"login", "stall", "No data received from 127.0.0.1 for 0.8 s"},
        {"upload", "redirect", "Refused a redirect to http://127.0.0.2:%1"},
        {"upload", "endless", "The answer from 127.0.0.1 is larger than 1 MiB"},
        {"upload", "stall", "No data received from 127.0.0.1 for 0.8 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sender) + " " + c.mode);
        korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory()
                                           + QStringLiteral("/hostile_peer.py"),
                                       {"--route", "/", c.mode});
        ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
        const QString text = QByteArray(c.sender) == "login" ? login(peer) : upload(peer);
        const QString expected = QString::fromLatin1(c.expected).replace("%1", QString::number(peer.port()));
        EXPECT_TRUE(text.contains(expected)) << qPrintable(text);
        const QList<QJsonObject> records = peer.records();
        ASSERT_FALSE(records.isEmpty());
        EXPECT_FALSE(records.at(0).value("authorization").toString().isEmpty());
        for (const QJsonObject& record : records)
            EXPECT_EQ(record.value("server").toString(), "127.0.0.1") << "a request reached the second host";
    }
}

} // namespace
