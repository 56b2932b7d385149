#pragma once

#include <core/core_export.h>

#include <cloudaccount/Credentials.h>
#include <cloudaccount/User.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace korv {

class IUserLoginClient;

/// Keeps the application's logged-in user and keeps it across runs in the
/// user file ("user.dat" in the application's local data folder; uid, name
/// and e-mail, never the password).
///
/// - `login` hands the credentials to the login client (not owned; without
///   one nothing happens); its answer arrives later as `userLoginSuccess`
///   (after the user became current and the file was written) or as
///   `userLoginFailed` with the client's message unchanged.
/// - The current user changes, with `userChanged`, only when the uid
///   changes: logging in again as the same uid keeps the earlier name and
///   e-mail.
/// - `logout` makes an empty user current, writes it to the file and emits
///   `loggedOut`; `loadUser` then answers false. A logout check
///   (`setLogoutCheck`) is asked first: when it answers false, the user stays
///   logged in and nothing is emitted.
class CORE_EXPORT UserManager : public QObject
{
    Q_OBJECT

public:
    explicit UserManager(IUserLoginClient* loginClient, QObject* parent = nullptr);
    ~UserManager() override;

    User currentUser() const;
    bool isUserLoggedIn() const;

    /// Makes the stored user current; false (nothing changed) when the file
    /// is missing, unreadable or holds no user.
    bool loadUser();
    /// Writes the current user to the user file (making its folder when
    /// missing); false when it could not be written.
    bool saveUser() const;

    void login(const Credentials& credentials);
    /// False when the logout check kept the user logged in.
    bool logout();
    /// Asked before each logout while `context` lives (replacing any check
    /// set before; an empty check removes it).
    void setLogoutCheck(QObject* context, std::function<bool()> check);

    QString signUpLink() const;
    QString forgotPasswordLink() const;
    /// Whether its login client opens local accounts (false without one).
    bool opensLocalAccounts() const;

    QString userFilePath() const;
    void setUserFilePath(const QString& path);
    IUserLoginClient* userLoginClient() const;

signals:
    void userChanged();
    void userLoginFailed(QString errorMessage);
    void userLoginSuccess();
    void loggedOut();

protected:
    void setCurrentUser(const User& user);

private:
    void onAuthenticated(const User& user);

    User m_currentUser;
    IUserLoginClient* m_loginClient;
    QString m_userFilePath;
    QPointer<QObject> m_logoutContext;
    std::function<bool()> m_logoutCheck;
};

} // namespace korv
