#pragma once

#include <QObject>
#include <QString>

namespace korv {

class UserManager;

/// The login state of the application's user, for the login view and the
/// main view (which switches between them on `state`).
///
/// - With a user manager the state starts at `LoggedIn` when a stored user
///   exists, else `NotLogged`; without one it stays `Unknown` and every call
///   does nothing.
/// - `login` moves to `LoggingIn` and clears the error text (emitting
///   `errorMessageChanged` every time, even when it was empty already), then
///   hands the credentials to the user manager. Its answer moves to
///   `LoggedIn` (error text cleared) or to `NotLogged` with the service's
///   failure text. The state and the text are set before the credentials
///   leave, so a login client that answers within the call ends in the same
///   state as one that answers later.
/// - Any change of the stored user (a login as another uid, `logout`) moves
///   to `LoggedIn` or `NotLogged` and emits `nameChanged`.
/// - `setState` and `setErrorMessage` emit only when the value changes: the
///   same failure text twice in a row is reported once.
class UserLoginModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LoginState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString signUpLink READ signUpLink CONSTANT)
    Q_PROPERTY(QString forgotPasswordLink READ forgotPasswordLink CONSTANT)
    Q_PROPERTY(bool localAccount READ localAccount CONSTANT)

public:
    enum LoginState {
        Unknown = 0,
        LoggedIn = 1,
        LoggingIn = 2,
        NotLogged = 3,
    };
    Q_ENUM(LoginState)

    UserLoginModel(UserManager* userManager, QObject* parent);
    ~UserLoginModel() override;

    LoginState state() const;
    QString errorMessage() const;
    /// The current user's name; empty without user manager.
    QString name() const;
    QString signUpLink() const;
    QString forgotPasswordLink() const;
    /// Whether a login opens a local account (a name, no password): the
    /// user manager's login client says so; false without user manager.
    bool localAccount() const;

    void setErrorMessage(const QString& message);
    void setState(LoginState state);

    Q_INVOKABLE void login(const QString& userName, const QString& password);
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void stateChanged();
    void errorMessageChanged();
    void nameChanged();

protected Q_SLOTS:
    void onUserLoginFailed(const QString& errorMessage);
    void onUserLoginSuccess();
    void onUserChanged();

private:
    UserManager* m_userManager;
    LoginState m_state = Unknown;
    QString m_errorMessage;
};

} // namespace korv
