/*
 * Keeps the current user in memory and in the user file. A login travels through the client and
 * comes back through its signals; success, loading and logout all pass through one setter, which
 * announces a change of uid. Login and logout write the file before they emit their final signal,
 * so a listener finds the new state already stored.
 */
#include "core/UserManager.h"

#include <cloudaccount/IUserLoginClient.h>
#include <cloudaccount/UserFile.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korv {

UserManager::UserManager(IUserLoginClient* loginClient, QObject* parent)
    : QObject(parent),
      m_loginClient(loginClient),
      m_userFilePath(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                         .filePath(QStringLiteral("user.dat")))
{
    // Without a client no login signal can arrive, but loading, saving and logging out still work.
    if (m_loginClient) {
        connect(m_loginClient, &IUserLoginClient::authenticated, this, &UserManager::onAuthenticated);
        connect(m_loginClient, &IUserLoginClient::authenticationFailed, this, &UserManager::userLoginFailed);
    }
}

UserManager::~UserManager() = default;

User UserManager::currentUser() const
{
    return m_currentUser;
}

bool UserManager::isUserLoggedIn() const
{
    return !m_currentUser.uid().isEmpty();
}

bool UserManager::loadUser()
{
    User user;
    if (!UserFile::load(user, m_userFilePath))
        return false;
    setCurrentUser(user);
    return true;
}

bool UserManager::saveUser() const
{
    // On a first run the application's data folder does not exist yet.
    QDir().mkpath(QFileInfo(m_userFilePath).absolutePath());
    return UserFile::save(m_currentUser, m_userFilePath);
}

void UserManager::login(const Credentials& credentials)
{
    if (m_loginClient)
        m_loginClient->authenticate(credentials);
}

bool UserManager::logout()
{
    // The context pointer clears itself when its object is destroyed. The check is then skipped
    // and the logout allowed, so a function that captured that object is not called after its end.
    if (m_logoutCheck && m_logoutContext && !m_logoutCheck())
        return false;
    // When nobody is logged in the uid stays empty, so userChanged is not emitted, though the file
    // is still written and loggedOut still follows.
    setCurrentUser(User());
    saveUser();
    emit loggedOut();
    return true;
}

void UserManager::setLogoutCheck(QObject* context, std::function<bool()> check)
{
    m_logoutContext = context;
    // A null context also drops the function, and with it whatever it captured.
    m_logoutCheck = context ? std::move(check) : std::function<bool()>();
}

QString UserManager::signUpLink() const
{
    return m_loginClient ? m_loginClient->signUpLink() : QString();
}

QString UserManager::forgotPasswordLink() const
{
    return m_loginClient ? m_loginClient->forgotPasswordLink() : QString();
}

bool UserManager::opensLocalAccounts() const
{
    return m_loginClient && m_loginClient->opensLocalAccounts();
}

QString UserManager::userFilePath() const
{
    return m_userFilePath;
}

void UserManager::setUserFilePath(const QString& path)
{
    m_userFilePath = path;
}

IUserLoginClient* UserManager::userLoginClient() const
{
    return m_loginClient;
}

void UserManager::setCurrentUser(const User& user)
{
    if (user.uid() == m_currentUser.uid())
        return;
    m_currentUser = user;
    emit userChanged();
}

void UserManager::onAuthenticated(const User& user)
{
    setCurrentUser(user);
    saveUser();
    emit userLoginSuccess();
}

} // namespace korv
