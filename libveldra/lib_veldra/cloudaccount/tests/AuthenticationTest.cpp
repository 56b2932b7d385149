/*
 * Runs complete logins and logouts against a local Python stub of the identity server, with a
 * second network manager acting as the browser. The object under test emits the authorisation URL,
 * the browser fetches it and is redirected to the fixed local port, and the test waits for either
 * of the two outcome signals. The environment variable selects which server setting is used, so
 * both must be in place before the login or logout that needs them. Tests that expect a logout
 * request log in first on the same object, because the request carries that login's tokens.
 */
#include "CloudTestSupport.h"

#include <cloudaccount/Authentication.h>

#include <peers/PythonPeer.h>

#include <QDir>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace korv;
using korv::test::SettingsFixture;

namespace {

const QString realm = QStringLiteral("/auth/realms/korvane/protocol/openid-connect");

/// These tests bind the redirect port 12345. CTest runs them one at a time;
/// a lock file in the temporary folder also keeps another checkout's run of
/// them, on the same machine, from taking the port in the middle of a login.
class AuthenticationTest : public SettingsFixture
{
protected:
    // The lock is taken before the port is probed: while another run is in the middle of a login
    // the port is busy, and probing first would skip the test instead of waiting for its turn. The
    // stub starts last, so a skipped test launches no process.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Without the variable the "prod" setting is used, which most tests here configure; a
        // value inherited from the shell could select another server.
        qunsetenv("KorvaneCloud");
        m_portLock.setStaleLockTime(0); // held only while a test runs; a dead holder is seen as such
        if (!m_portLock.tryLock(120000))
            GTEST_SKIP() << "another run kept the login port's lock for two minutes";
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, Authentication::redirectPort))
            GTEST_SKIP() << "port 12345 is taken by another process: " << qPrintable(probe.errorString());
        // The login under test listens on this port itself, so the probe has to give it up first.
        probe.close();
        ASSERT_TRUE(m_peer.start()) << qPrintable(m_peer.errorString());
    }

    void TearDown() override { qunsetenv("KorvaneCloud"); }

    // `environment` is the middle part of the settings key: "test" writes the stub's address to
    // "cloud/openid/test/server".
    void setServer(const char* environment) const
    {
        QSettings().setValue(QString("cloud/openid/%1/server").arg(environment), m_peer.url(QString()).toString());
    }

    /// Follows the authorisation page as a browser would, redirects included.
    void actAsBrowser(Authentication& authentication)
    {
        QObject::connect(&authentication, &Authentication::openUrl, &m_browser, [this](const QUrl& url) {
            m_opened.append(url);
            QNetworkReply* reply = m_browser.get(QNetworkRequest(url));
            // The page's content is of no interest, so the reply simply deletes itself once it has
            // finished.
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }

    // Watches two signals at once, which `QSignalSpy::wait` cannot do: waiting for success alone
    // would make a failed login use up the whole timeout. True means that one of them came, so
    // callers still have to check which.
    static bool waitFor(QSignalSpy& a, QSignalSpy& b, int timeoutMs = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        // `qWait` keeps the event loop running between the checks; without it neither the network
        // traffic nor the signals would advance.
        while (a.isEmpty() && b.isEmpty() && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        return !a.isEmpty() || !b.isEmpty();
    }

    // The path lies in the temporary folder and not in the checkout, so runs from different
    // checkouts meet at the same file. Being the first member, it is destroyed last, so the lock
    // is released after the stub and the managers are gone.
    QLockFile m_portLock{QDir::temp().filePath(QStringLiteral("veldra-login-port-12345.lock"))};
    korv::testing::PythonPeer m_peer{QStringLiteral(CLOUDACCOUNT_TESTS_DIR "/oidc_stub.py")};
    QNetworkAccessManager m_manager;
    // Kept apart from `m_manager` so that cookies and connections of the browser's side do not mix
    // with those of the object under test.
    QNetworkAccessManager m_browser;
    QList<QUrl> m_opened;
};

} // namespace

TEST_F(AuthenticationTest, FullLoginThenLogout)
{
    setServer("prod");
    Authentication authentication(&m_manager, "veldra-desk", "unused");
    actAsBrowser(authentication);
    QSignalSpy token(&authentication, &Authentication::gotToken);
    QSignalSpy extra(&authentication, &Authentication::extraTokensReady);
    QSignalSpy succeeded(&authentication, &Authentication::linkingSucceeded);
    QSignalSpy failed(&authentication, &Authentication::linkingFailed);

    authentication.login();
    ASSERT_TRUE(waitFor(succeeded, failed));
    ASSERT_EQ(succeeded.size(), 1) << qPrintable(m_peer.standardError());
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_EQ(token.size(), 1);
    EXPECT_EQ(token.at(0).at(0).toString(), "access-1");
    ASSERT_EQ(extra.size(), 1);
    EXPECT_EQ(extra.at(0).at(0).toMap().value("id_token").toString(), "id-1");

    ASSERT_EQ(m_opened.size(), 1);
    const QUrlQuery opened(m_opened.at(0));
    EXPECT_EQ(m_opened.at(0).path(), realm + "/auth");
    EXPECT_EQ(opened.queryItemValue("client_id"), "veldra-desk");
    EXPECT_EQ(opened.queryItemValue("scope"), "email");
    EXPECT_EQ(opened.queryItemValue("response_type"), "code");
    // The redirect address is a URL encoded inside another URL's query, so it is fully decoded
    // before it is parsed for its port.
    EXPECT_EQ(QUrl(opened.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port(), 12345);

    // Drops what the stub recorded during the login, so that the single record expected below is
    // the logout.
    m_peer.clearRecords();
    QSignalSpy loggedOut(&authentication, &Authentication::loggedOut);
    authentication.logout();
    ASSERT_TRUE(loggedOut.wait(10000));
    const auto records = m_peer.records();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject logout = records.at(0);
    EXPECT_EQ(logout.value("path").toString(), realm + "/logout");
    EXPECT_EQ(logout.value("authorization").toString(), "Bearer access-1");
    EXPECT_EQ(logout.value("contentType").toString(), "application/x-www-form-urlencoded");
    // The refresh token contains "+", "&" and "=" on purpose. Sent unencoded, "refresh+1&x=y"
    // would arrive as "refresh 1" plus a separate field "x", so equality shows that the form was
    // percent-encoded.
    EXPECT_EQ(logout.value("form").toObject(),
              (QJsonObject{{"client_id", "veldra-desk"}, {"refresh_token", "refresh+1&x=y"}}));
}

TEST_F(AuthenticationTest, TheLogoutTokenNeverFollowsARedirectToAnotherHost)
{
    setServer("prod");
    Authentication authentication(&m_manager, "veldra-desk", "unused");
    actAsBrowser(authentication);
    QSignalSpy succeeded(&authentication, &Authentication::linkingSucceeded);
    QSignalSpy failed(&authentication, &Authentication::linkingFailed);
    authentication.login();
    ASSERT_TRUE(waitFor(succeeded, failed));
    ASSERT_EQ(succeeded.size(), 1);

    // The server moved to a host that sends every request elsewhere.
    korv::testing::PythonPeer hostile(korv::testing::PythonPeer::peersDirectory()
                                          + QStringLiteral("/hostile_peer.py"),
                                      {"--route", "/", "redirect"});
    ASSERT_TRUE(hostile.start()) << qPrintable(hostile.errorString());
    // The object stays the same and just the setting changes, so the logout has to read the server
    // address anew to reach this peer.
    QSettings().setValue("cloud/openid/prod/server", hostile.url(QString()).toString());
    korv::test::LogCapture log("cloudaccount.default");
    QSignalSpy loggedOut(&authentication, &Authentication::loggedOut);
    authentication.logout();
    QElapsedTimer clock;
    clock.start();
    // The refusal is looked for in the log, so the test polls the captured text, keeping the event
    // loop running for up to ten seconds.
    while (!log.joined().contains("Logout failed") && clock.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_TRUE(log.joined().contains(QStringLiteral("Logout failed: Refused a redirect to http://127.0.0.2:%1")
                                          .arg(hostile.port())))
        << qPrintable(log.joined());
    EXPECT_TRUE(loggedOut.isEmpty());
    const QList<QJsonObject> records = hostile.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).value("server").toString(), "127.0.0.1");
    EXPECT_EQ(records.at(0).value("authorization").toString(), "Bearer access-1");
}

TEST_F(AuthenticationTest, EnvironmentChoosesTheServer)
{
    // Only the test server is configured: a production login and logout send
    // nothing to it.
    setServer("test");
    {
        // The enclosing block destroys this object before the second login, which needs the same
        // redirect port.
        Authentication authentication(&m_manager, "veldra-desk", QString());
        actAsBrowser(authentication);
        QSignalSpy succeeded(&authentication, &Authentication::linkingSucceeded);
        QSignalSpy failed(&authentication, &Authentication::linkingFailed);
        authentication.login();
        ASSERT_TRUE(waitFor(succeeded, failed));
        EXPECT_EQ(failed.size(), 1);
        authentication.logout();
        // No signal announces that nothing was sent, so a stray request gets 200 ms to arrive
        // before the records are checked.
        QTest::qWait(200);
        EXPECT_TRUE(m_peer.records().isEmpty());
    }
    // From here on the "test" setting applies, the one that points at the stub, so the same steps
    // now succeed. TearDown removes the variable again.
    qputenv("KorvaneCloud", "test");
    Authentication authentication(&m_manager, "veldra-desk", QString());
    actAsBrowser(authentication);
    QSignalSpy succeeded(&authentication, &Authentication::linkingSucceeded);
    QSignalSpy failed(&authentication, &Authentication::linkingFailed);
    authentication.login();
    ASSERT_TRUE(waitFor(succeeded, failed));
    EXPECT_EQ(succeeded.size(), 1);
}

TEST_F(AuthenticationTest, ABusyRedirectPortFailsLinking)
{
    setServer("prod");
    // SetUp has just found the port free, so it is this listener that makes the login fail.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, Authentication::redirectPort));
    Authentication authentication(&m_manager, "veldra-desk", QString());
    QSignalSpy failed(&authentication, &Authentication::linkingFailed);
    authentication.login();
    // No event loop runs between the login and this check, so the failure has to be reported
    // within the call.
    EXPECT_EQ(failed.size(), 1);
}

// Uses no fixture: none of these steps gets as far as a server, so neither the port lock nor the
// stub is needed.
TEST(Authentication, ConstructionAndLogoutWithoutManager)
{
    EXPECT_EQ(Authentication::authorizationPath(), "/auth/realms/korvane/protocol/openid-connect/auth");
    EXPECT_EQ(Authentication::tokenPath(), "/auth/realms/korvane/protocol/openid-connect/token");
    EXPECT_EQ(Authentication::logoutPath(), "/auth/realms/korvane/protocol/openid-connect/logout");
    Authentication authentication(nullptr, "id", "second");
    QSignalSpy loggedOut(&authentication, &Authentication::loggedOut);
    authentication.logout();
    // Gives a signal emitted late the chance to show up before its absence is checked.
    QTest::qWait(50);
    EXPECT_TRUE(loggedOut.isEmpty());
    // The private slots are in the meta-object in their order.
    const QMetaObject* meta = &Authentication::staticMetaObject;
    EXPECT_LT(meta->indexOfSlot("doOAuth(int)"), meta->indexOfSlot("validateToken()"));
    EXPECT_LT(meta->indexOfSlot("validateToken()"), meta->indexOfSlot("onLinkingSucceeded()"));
    EXPECT_LT(meta->indexOfSlot("onLinkingSucceeded()"), meta->indexOfSlot("onFinished()"));

    // Without a login, validating fails linking.
    QSignalSpy failed(&authentication, &Authentication::linkingFailed);
    // The slot is private, so it is called by name through the meta-object. Caller and object
    // share a thread, so the call is direct and its result can be checked at once.
    QMetaObject::invokeMethod(&authentication, "validateToken");
    EXPECT_EQ(failed.size(), 1);
    // A grant flow other than the authorisation code fails linking.
    QMetaObject::invokeMethod(&authentication, "doOAuth", Q_ARG(int, 3));
    // The spy keeps counting from the step before, so 2 means exactly one further failure.
    EXPECT_EQ(failed.size(), 2);
}
