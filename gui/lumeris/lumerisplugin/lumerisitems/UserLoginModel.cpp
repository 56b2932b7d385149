/*
 * Follows a user manager and presents the login as a state with an error message. A login request
 * moves the state to LoggingIn, and the manager's signals then settle it as LoggedIn or NotLogged.
 * Name and links are not stored but read from the manager each time. Without a manager, requests
 * do nothing and those texts are empty.
 */
#include "lumerisitems/UserLoginModel.h"

#include <cloudaccount/Credentials.h>
#include <core/UserManager.h>

namespace korv {

UserLoginModel::UserLoginModel(UserManager* userManager, QObject* parent)
    : QObject(parent)
    , m_userManager(userManager)
{
    if (!m_userManager)
        return;
    connect(m_userManager, &UserManager::userLoginFailed, this, &UserLoginModel::onUserLoginFailed);
    connect(m_userManager, &UserManager::userLoginSuccess, this, &UserLoginModel::onUserLoginSuccess);
    // Connected before nameChanged to the same signal: slots run in connection order, so the state
    // is up to date when the name is announced.
    connect(m_userManager, &UserManager::userChanged, this, &UserLoginModel::onUserChanged);
    connect(m_userManager, &UserManager::userChanged, this, &UserLoginModel::nameChanged);
    setState(m_userManager->isUserLoggedIn() ? LoggedIn : NotLogged);
}

UserLoginModel::~UserLoginModel() = default;

UserLoginModel::LoginState UserLoginModel::state() const { return m_state; }

QString UserLoginModel::errorMessage() const { return m_errorMessage; }

QString UserLoginModel::name() const { return m_userManager ? m_userManager->currentUser().name() : QString(); }

QString UserLoginModel::signUpLink() const { return m_userManager ? m_userManager->signUpLink() : QString(); }

QString UserLoginModel::forgotPasswordLink() const
{
    return m_userManager ? m_userManager->forgotPasswordLink() : QString();
}

bool UserLoginModel::localAccount() const
{
    return m_userManager && m_userManager->opensLocalAccounts();
}

void UserLoginModel::setErrorMessage(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void UserLoginModel::setState(LoginState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void UserLoginModel::login(const QString& userName, const QString& password)
{
    if (!m_userManager)
        return;
    Credentials credentials{QString(), QString()};
    credentials.setPassword(password);
    credentials.setUsername(userName);
    // Before the credentials leave: a client may answer within the call.
    setState(LoggingIn);
    // Emitted even if the message was already empty, unlike in setErrorMessage.
    m_errorMessage.clear();
    emit errorMessageChanged();
    m_userManager->login(credentials);
}

void UserLoginModel::logout()
{
    // The state is not touched here; it follows when the manager reports the user change.
    if (m_userManager)
        m_userManager->logout();
}

void UserLoginModel::onUserLoginFailed(const QString& errorMessage)
{
    // The message is set before the state, so a handler of stateChanged can already show the
    // reason.
    setErrorMessage(errorMessage);
    setState(NotLogged);
}

void UserLoginModel::onUserLoginSuccess()
{
    setErrorMessage(QString());
    setState(LoggedIn);
}

void UserLoginModel::onUserChanged()
{
    // The signal does not say which way the user changed, so the manager is asked. After a
    // successful login this finds LoggedIn again and setState stays silent.
    if (m_userManager)
        setState(m_userManager->isUserLoggedIn() ? LoggedIn : NotLogged);
}

} // namespace korv
