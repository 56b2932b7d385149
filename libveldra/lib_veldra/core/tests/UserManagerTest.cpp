/*
 * Checks how a user manager turns the answers of a login client into a current user, change
 * signals and a small JSON user file. A test builds a client, wraps it through the fixture's
 * manager helper, which points the user file into a temporary folder, and then logs in through a
 * helper that waits for the answer. Provider logins go to a Python stub process over HTTP, local
 * ones need no server. What was stored is read back with jq rather than through the class under
 * test, and a second manager on the same path stands for the next run of the program.
 */
#include <core/UserManager.h>

#include <cloudaccount/LocalLoginClient.h>
#include <cloudaccount/OktaLoginClient.h>

#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

/// The user file's members as jq reads them: "key=value" lines in key order.
QStringList jqMembers(const QString& path)
{
    QProcess jq;
    // With -r, jq prints the strings without JSON quotes, so an empty member comes out as "email="
    // and still counts as a line.
    jq.start(QStringLiteral(JQ_PROGRAM), {QStringLiteral("-r"), QStringLiteral("to_entries[] | \"\\(.key)=\\(.value)\""),
                                          path});
    EXPECT_TRUE(jq.waitForFinished(30000));
    EXPECT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().constData();
    // The output ends in a newline, and skipping empty parts drops the empty string that the split
    // would leave after it.
    return QString::fromUtf8(jq.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file. The tests that
    // look for a password in these bytes run jqMembers on the file first, which fails when the
    // file is missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so the user file is absent at the start and the
// stub's record of requests is not shared between tests.
class UserManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    }

    /// A manager over `client` whose user file is in the test's folder (a
    /// folder that does not exist yet, as on a first run).
    std::unique_ptr<UserManager> manager(IUserLoginClient* client)
    {
        auto made = std::make_unique<UserManager>(client);
        EXPECT_TRUE(made->userFilePath().endsWith(QStringLiteral("/user.dat")));
        // Must come before any load, login or logout, so that these work on the test's file and
        // not on the default path checked above.
        made->setUserFilePath(userFile());
        return made;
    }

    QString userFile() const { return dir.filePath(QStringLiteral("data/user.dat")); }

    /// Logs in and waits for the one answer; true when it succeeded.
    static bool login(UserManager& users, const QString& name, const QString& password)
    {
        // The spies are in place before the login starts, because a client may answer while
        // login() is still running.
        QSignalSpy success(&users, &UserManager::userLoginSuccess);
        QSignalSpy failure(&users, &UserManager::userLoginFailed);
        QEventLoop loop;
        QObject::connect(&users, &UserManager::userLoginSuccess, &loop, &QEventLoop::quit);
        QObject::connect(&users, &UserManager::userLoginFailed, &loop, &QEventLoop::quit);
        // Ends the wait after 10 seconds without an answer; both counts are then 0 and the sum
        // below fails the test instead of hanging it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        users.login(Credentials(name, password));
        // An answer that has already arrived called quit() on a loop that was not running, which
        // has no effect, so entering the loop now would wait for the timer.
        if (success.isEmpty() && failure.isEmpty())
            loop.exec();
        EXPECT_EQ(success.count() + failure.count(), 1);
        return success.count() == 1;
    }

    korv::testing::TemporarySettings settings{QStringLiteral("core")};
    QTemporaryDir dir;
    korv::testing::PythonPeer peer{korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/login_stub.py")};
    QNetworkAccessManager network;
};

TEST_F(UserManagerTest, ALoginThroughTheProviderIsKeptInTheUserFileWithoutThePassword)
{
    OktaLoginClient client(&network);
    client.setBaseUrl(peer.url(QString()).toString());
    auto users = manager(&client);
    QSignalSpy changed(users.get(), &UserManager::userChanged);
    EXPECT_FALSE(users->isUserLoggedIn());

    ASSERT_TRUE(login(*users, QStringLiteral("ann"), QStringLiteral("s3cret-pass")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(users->isUserLoggedIn());
    EXPECT_EQ(users->currentUser().uid(), QStringLiteral("u1"));
    EXPECT_EQ(peer.records().size(), 1);

    EXPECT_EQ(jqMembers(userFile()), (QStringList{"email=L", "name=Ann Lee", "uid=u1"}));
    EXPECT_FALSE(bytesOf(userFile()).contains("s3cret-pass"));

    // The same uid again: success, no change, and the kept user stays as it was.
    QSignalSpy success(users.get(), &UserManager::userLoginSuccess);
    // The helper counts with spies of its own, while the spy above was made after the first login
    // and so sees this one alone.
    ASSERT_TRUE(login(*users, QStringLiteral("ann"), QStringLiteral("s3cret-pass")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(success.count(), 1);
}

TEST_F(UserManagerTest, ASameUidLoginKeepsTheEarlierNameAndEmail)
{
    QFile stored(userFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile()).absolutePath()));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    // The uid is the one the stub gives for "ann", so the login below meets a stored user with the
    // same uid but another name and email.
    stored.write(R"({"email": "old@example.com", "name": "Old Name", "uid": "u1"})");
    stored.close();

    OktaLoginClient client(&network);
    client.setBaseUrl(peer.url(QString()).toString());
    auto users = manager(&client);
    // Loading first makes the stored user the current one; otherwise the login would start from a
    // logged-out manager and count as a change.
    ASSERT_TRUE(users->loadUser());
    QSignalSpy changed(users.get(), &UserManager::userChanged);
    ASSERT_TRUE(login(*users, QStringLiteral("ann"), QStringLiteral("pw")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(users->currentUser().name(), QStringLiteral("Old Name"));
    EXPECT_EQ(jqMembers(userFile()), (QStringList{"email=old@example.com", "name=Old Name", "uid=u1"}));
}

TEST_F(UserManagerTest, AFailedLoginForwardsTheMessageAndChangesNothing)
{
    OktaLoginClient client(&network);
    client.setBaseUrl(peer.url(QString()).toString());
    auto users = manager(&client);
    QSignalSpy changed(users.get(), &UserManager::userChanged);
    QSignalSpy failed(users.get(), &UserManager::userLoginFailed);
    QSignalSpy clientFailed(&client, &IUserLoginClient::authenticationFailed);
    EXPECT_FALSE(login(*users, QStringLiteral("denied"), QStringLiteral("pw")));
    ASSERT_EQ(failed.count(), 1);
    ASSERT_EQ(clientFailed.count(), 1);
    // Compared with the client's own signal, so the test holds whatever the wording of the message
    // is.
    EXPECT_EQ(failed.first().first().toString(), clientFailed.first().first().toString());
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFile::exists(userFile()));
}

TEST_F(UserManagerTest, LogoutRewritesTheFileSoTheNextRunStartsLoggedOut)
{
    LocalLoginClient client;
    auto users = manager(&client);
    QSignalSpy changed(users.get(), &UserManager::userChanged);
    QSignalSpy loggedOut(users.get(), &UserManager::loggedOut);
    users->logout(); // while logged out: no change, but the file is written
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(loggedOut.count(), 1);
    EXPECT_TRUE(QFile::exists(userFile()));

    ASSERT_TRUE(login(*users, QStringLiteral("Ann"), QString()));
    users->logout();
    // One change from the login and one from the logout after it; the first logout added none,
    // though it did emit loggedOut, which is why that count is also 2.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(loggedOut.count(), 2);
    EXPECT_FALSE(users->isUserLoggedIn());
    EXPECT_EQ(jqMembers(userFile()), (QStringList{"email=", "name=", "uid="}));
    // A new manager reads the file just written: it exists and parses, but with an empty uid there
    // is no user to load.
    EXPECT_FALSE(manager(&client)->loadUser());
}

TEST_F(UserManagerTest, ALocalAccountSignsInWithoutARequestAndKeepsItsUidAcrossRuns)
{
    QString uid;
    {
        // The scope destroys the first manager and client, so the user file is what carries the
        // uid over to the second half.
        LocalLoginClient client;
        auto users = manager(&client);
        ASSERT_TRUE(login(*users, QStringLiteral("Ann Lee"), QStringLiteral("typed-password")));
        uid = users->currentUser().uid();
        EXPECT_FALSE(uid.isEmpty());
    }
    EXPECT_TRUE(peer.records().isEmpty()); // nothing reached the provider
    EXPECT_EQ(jqMembers(userFile()), (QStringList{"email=", "name=Ann Lee", "uid=" + uid}));
    EXPECT_FALSE(bytesOf(userFile()).contains("typed-password"));

    // The next run: the stored user comes back; the same name logs in as the same uid.
    LocalLoginClient client;
    auto users = manager(&client);
    ASSERT_TRUE(users->loadUser());
    EXPECT_EQ(users->currentUser().uid(), uid);
    QSignalSpy changed(users.get(), &UserManager::userChanged);
    // A different password with the same name still gives the stored uid, hence no change signal.
    ASSERT_TRUE(login(*users, QStringLiteral("Ann Lee"), QStringLiteral("another")));
    EXPECT_EQ(changed.count(), 0);
    // Another name gets another uid and replaces the current user directly, with no logout in
    // between and a single change signal.
    ASSERT_TRUE(login(*users, QStringLiteral("Bo Ek"), QString()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(users->currentUser().uid(), uid);
}

TEST(UserManager, WithoutALoginClientLoginDoesNothingAndTheLinksAreEmpty)
{
    UserManager users(nullptr);
    QSignalSpy success(&users, &UserManager::userLoginSuccess);
    QSignalSpy failed(&users, &UserManager::userLoginFailed);
    users.login(Credentials(QStringLiteral("ann"), QStringLiteral("pw")));
    // Gives a queued answer the chance to arrive before the spies are expected to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(success.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(users.signUpLink().isEmpty());
    EXPECT_TRUE(users.forgotPasswordLink().isEmpty());
    EXPECT_EQ(users.userLoginClient(), nullptr);
}

} // namespace
