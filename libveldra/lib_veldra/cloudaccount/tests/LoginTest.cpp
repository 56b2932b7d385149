#include "CloudTestSupport.h"

#include <cloudaccount/LocalLoginClient.h>
#include <cloudaccount/OktaLoginClient.h>
#include <cloudaccount/UserFile.h>

#include <peers/PythonPeer.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <veldratest/HostileFiles.h>
#include <veldratest/OwnFiles.h>

#include <sys/stat.h>

using namespace korv;
using korv::test::LogCapture;
using korv::test::SettingsFixture;

namespace {

constexpr const char* apiToken = "00aBcD-efGhIjKlMnOpQrStUvWxYz_0123456789ab";

class LoginTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_peer.start()) << qPrintable(m_peer.errorString());
        m_client.setBaseUrl(m_peer.url(QString()).toString());
    }

    /// Logs in and waits for the one answer.
    void login(const QString& user, const QString& password)
    {
        m_client.authenticate(Credentials(user, password));
        QElapsedTimer clock;
        clock.start();
        while (m_succeeded.isEmpty() && m_failed.isEmpty() && clock.elapsed() < 10000)
            QTest::qWait(20);
        ASSERT_EQ(m_succeeded.size() + m_failed.size(), 1);
    }

    QString failure() const { return m_failed.isEmpty() ? QString() : m_failed.at(0).at(0).toString(); }

    korv::testing::PythonPeer m_peer{korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/login_stub.py")};
    QNetworkAccessManager m_manager;
    OktaLoginClient m_client{&m_manager};
    QSignalSpy m_succeeded{&m_client, &IUserLoginClient::authenticated};
    QSignalSpy m_failed{&m_client, &IUserLoginClient::authenticationFailed};
};

} // namespace

TEST_F(LoginTest, SuccessGivesTheUserAndTheRequestIsExact)
{
    QSettings().setValue("cloud/login/apiToken", apiToken);
    LogCapture log("cloudaccount.default");
    login("ann", "pä$s\"word");
    ASSERT_EQ(m_succeeded.size(), 1) << qPrintable(failure());
    const User user = m_succeeded.at(0).at(0).value<User>();
    EXPECT_EQ(user.uid(), "u1");
    EXPECT_EQ(user.name(), "Ann Lee");
    EXPECT_EQ(user.email(), "L");
    EXPECT_EQ(user.credentials(), Credentials("ann", "pä$s\"word"));
    EXPECT_TRUE(user.isValid());

    const auto records = m_peer.records();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject request = records.at(0);
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("path").toString(), "/api/v1/authn");
    EXPECT_EQ(request.value("contentType").toString(), "application/json");
    EXPECT_EQ(request.value("accept").toString(), "application/json");
    EXPECT_EQ(request.value("authorization").toString(), QString("SSWS ") + apiToken);
    EXPECT_EQ(request.value("body").toString(), request.value("expectedBody").toString());

    // The reply is logged without its token members, and never the API token.
    EXPECT_TRUE(log.joined().contains("Reply:"));
    EXPECT_FALSE(log.joined().contains("session-secret-123"));
    EXPECT_FALSE(log.joined().contains("sessionToken"));
    EXPECT_TRUE(log.joined().contains("expiresAt"));
    EXPECT_FALSE(log.joined().contains(apiToken));
}

TEST_F(LoginTest, AnEmptyTokenSendsNoAuthorization)
{
    login("ann", "pw");
    const auto records = m_peer.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.at(0).value("authorization").isNull());
    EXPECT_EQ(m_succeeded.size(), 1);
}

TEST_F(LoginTest, ASecondFactorIsDeniedWithoutTheStateToken)
{
    login("mfa", "pw");
    ASSERT_EQ(m_failed.size(), 1);
    const QString text = failure();
    EXPECT_TRUE(text.startsWith("Access denied:")) << qPrintable(text);
    EXPECT_TRUE(text.contains("MFA_REQUIRED"));
    EXPECT_TRUE(text.contains("\n    \"status\""));
    EXPECT_FALSE(text.contains("stateToken"));
    EXPECT_FALSE(text.contains("state-secret-456"));
    // Other members stay, also those that only mention tokens in their values.
    EXPECT_TRUE(text.contains("token:software:totp"));
}

TEST_F(LoginTest, ASuccessThatNamesNoUserIsDenied)
{
    login("nobody", "pw");
    EXPECT_TRUE(m_succeeded.isEmpty());
    EXPECT_TRUE(failure().startsWith("Access denied:")) << qPrintable(failure());
}

TEST_F(LoginTest, FailuresGiveTheirTexts)
{
    login("locked", "pw");
    EXPECT_EQ(failure(), "Login failed. Are username/password correct?");
    m_failed.clear();
    login("denied", "pw");
    EXPECT_EQ(failure(), "Login failed. Are username/password correct?");
    m_failed.clear();
    login("garbage", "pw");
    EXPECT_FALSE(failure().isEmpty());
    EXPECT_FALSE(failure().startsWith("Access denied"));
    m_failed.clear();
    m_client.setBaseUrl("http://nowhere.invalid");
    login("ann", "pw");
    EXPECT_EQ(failure(), "No internet connection");
}

TEST_F(LoginTest, NonJsonGivesTheParserText)
{
    login("garbage", "pw");
    QJsonParseError error;
    QJsonDocument::fromJson("<html>not json</html>", &error);
    EXPECT_EQ(failure(), error.errorString());
}

TEST(LoginClient, LinksAndNoManager)
{
    OktaLoginClient client(nullptr);
    EXPECT_EQ(client.signUpLink(), "/signin/register");
    client.setBaseUrl("https://b.example");
    EXPECT_EQ(client.baseUrl(), "https://b.example");
    EXPECT_EQ(client.signUpLink(), "https://b.example/signin/register");
    EXPECT_EQ(client.forgotPasswordLink(), "https://b.example/signin/forgot-password");
    QSignalSpy failed(&client, &IUserLoginClient::authenticationFailed);
    client.authenticate(Credentials("a", "b"));
    QTest::qWait(50);
    EXPECT_TRUE(failed.isEmpty());
}

class LoginSettings : public SettingsFixture
{
};

TEST_F(LoginSettings, TheProvidersAddressIsASettingEmptyByDefault)
{
    EXPECT_EQ(OktaLoginClient::configuredBaseUrl(), QString());
    QSettings().setValue("cloud/login/baseUrl", "https://id.example");
    EXPECT_EQ(OktaLoginClient::configuredBaseUrl(), "https://id.example");
}

TEST(LocalLoginClient, SignsInAnyNameLaterWithAStableUidAndNoPassword)
{
    LocalLoginClient client;
    QSignalSpy succeeded(&client, &IUserLoginClient::authenticated);
    QSignalSpy failed(&client, &IUserLoginClient::authenticationFailed);
    client.authenticate(Credentials("  Ann Lee ", "secret"));
    EXPECT_TRUE(succeeded.isEmpty()); // answered from the event loop, like a server
    ASSERT_TRUE(succeeded.wait(5000));
    const User user = succeeded.at(0).at(0).value<User>();
    EXPECT_EQ(user.name(), "Ann Lee");
    EXPECT_EQ(user.email(), QString());
    EXPECT_EQ(user.credentials(), Credentials("Ann Lee"));
    EXPECT_TRUE(user.credentials().password().isEmpty());
    EXPECT_EQ(user.uid(), LocalLoginClient::localUid("Ann Lee"));
    EXPECT_TRUE(failed.isEmpty());

    // Stable: fixed by the name alone; other names give other uids.
    const QByteArray digest = QCryptographicHash::hash("Ann Lee", QCryptographicHash::Sha256).toHex().left(32);
    EXPECT_EQ(LocalLoginClient::localUid("Ann Lee"), "local-" + QString::fromLatin1(digest));
    EXPECT_NE(LocalLoginClient::localUid("Ann Lea"), user.uid());
    EXPECT_TRUE(client.signUpLink().isEmpty());
    EXPECT_TRUE(client.forgotPasswordLink().isEmpty());
}

TEST(LocalLoginClient, AnEmptyNameFails)
{
    LocalLoginClient client;
    QSignalSpy succeeded(&client, &IUserLoginClient::authenticated);
    QSignalSpy failed(&client, &IUserLoginClient::authenticationFailed);
    client.authenticate(Credentials("   ", "secret"));
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.at(0).at(0).toString(), "Enter a user name");
    EXPECT_TRUE(succeeded.isEmpty());
}

TEST(Credentials, EqualityIsExact)
{
    EXPECT_EQ(Credentials("ann", "Secret"), Credentials("ann", "Secret"));
    EXPECT_NE(Credentials("ann", "Secret"), Credentials("ann", "secret"));
    EXPECT_NE(Credentials("ann", "Secret"), Credentials("Ann", "Secret"));
    Credentials c;
    c.setUsername("u");
    c.setPassword("p");
    EXPECT_EQ(c, Credentials("u", "p"));
}

class UserFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void write(const QString& name, const QByteArray& content)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir m_dir;
};

TEST_F(UserFileTest, SavedFileIsCompactSortedJsonWithoutCredentials)
{
    User user("u1", "Ann Lée", Credentials("ann", "secret"));
    user.setEmail("ann@example.com");
    ASSERT_TRUE(UserFile::save(user, path("user.dat")));

    QFile file(path("user.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains("secret"));

    QProcess jq;
    jq.start("jq", {"-cS", ".", path("user.dat")});
    ASSERT_TRUE(jq.waitForFinished(10000));
    EXPECT_EQ(saved + '\n', jq.readAllStandardOutput());
    EXPECT_EQ(saved, QString("{\"email\":\"ann@example.com\",\"name\":\"Ann Lée\",\"uid\":\"u1\"}").toUtf8());

    User loaded;
    EXPECT_TRUE(UserFile::load(loaded, path("user.dat")));
    EXPECT_EQ(loaded.uid(), "u1");
    EXPECT_EQ(loaded.name(), "Ann Lée");
    EXPECT_EQ(loaded.email(), "ann@example.com");
    EXPECT_EQ(loaded.credentials(), Credentials());
}

TEST_F(UserFileTest, TheSavedFileIsItsOwnersAlone)
{
    // Whatever the mask and the mode of the file it replaces.
    write("user.dat", "{}");
    ASSERT_TRUE(QFile::setPermissions(path("user.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const mode_t mask = ::umask(0);
    const bool saved = UserFile::save(User("u1", "A", Credentials()), path("user.dat"))
        && UserFile::save(User("u2", "B", Credentials()), path("fresh.dat"));
    ::umask(mask);
    ASSERT_TRUE(saved);
    for (const char* name : {"user.dat", "fresh.dat"}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
}

TEST_F(UserFileTest, LoadCases)
{
    write("empty-uid.dat", "{\"uid\": \"\"}");
    User user("keep", "Name", Credentials("c", "d"));
    EXPECT_FALSE(UserFile::load(user, path("empty-uid.dat")));
    EXPECT_TRUE(user.uid().isEmpty());
    EXPECT_EQ(user.credentials(), Credentials("c", "d"));

    write("broken.dat", "{\"uid\": ");
    User untouched("u9", "N", Credentials());
    EXPECT_FALSE(UserFile::load(untouched, path("broken.dat")));
    EXPECT_EQ(untouched.uid(), "u9");
    EXPECT_FALSE(UserFile::load(untouched, path("missing.dat")));
    EXPECT_EQ(untouched.uid(), "u9");
}

// What is not a regular file, or larger than a user file ever is, loads as
// nothing, at once: a pipe never holds the start.
TEST_F(UserFileTest, OnlyARegularFileUnderTheCapLoads)
{
    QStringList refused;
    for (const veldratest::Hostile kind : veldratest::AllHostile) {
        refused << path(veldratest::hostileName(kind));
        ASSERT_TRUE(veldratest::makeHostile(refused.last(), kind));
    }
    refused << path("large.dat");
    const QByteArray valid = "{\"uid\":\"u1\",\"name\":\"";
    write("large.dat", valid + QByteArray(UserFile::MaxFileSize, 'a') + "\"}");
    write("at-cap.dat", valid + QByteArray(UserFile::MaxFileSize - valid.size() - 2, 'a') + "\"}");
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        User untouched("u9", "N", Credentials());
        EXPECT_FALSE(UserFile::load(untouched, name));
        EXPECT_EQ(untouched.uid(), "u9");
    }
    User user;
    EXPECT_TRUE(UserFile::load(user, path("at-cap.dat")));
    EXPECT_EQ(user.uid(), "u1");
}

// The user file is the program's own: it is saved only as a regular file
// (also behind a link). A pipe, a link to a device node or a link that leads
// nowhere is refused with a warning and stays as it was; nothing is made in
// its place or where a link leads.
TEST(UserFileSave, OnlyARegularFileIsSaved)
{
    using veldratest::Hostile;
    veldratest::expectOwnFileLeftAsItIs(QStringLiteral("user.dat"),
                                        {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink},
                                        [](const QString& file) {
                                            EXPECT_FALSE(UserFile::save(User("u1", "A", Credentials()), file));
                                        });
}

TEST_F(UserFileTest, AFailedSaveAnswersFalse)
{
    write("plain", "x");
    EXPECT_FALSE(UserFile::save(User("u1", "A", Credentials()), path("plain/user.dat")));
    // A folder in the way: the write or the commit fails, the folder stays.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("taken"));
    EXPECT_FALSE(UserFile::save(User("u1", "A", Credentials()), path("taken")));
    EXPECT_TRUE(QFileInfo(path("taken")).isDir());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain"});
}
