/*
 * Answers a login attempt within the call by comparing the given credentials with one fixed user,
 * whose password is looked up afresh so that a changed variable or setting counts from the next
 * attempt.
 */
#include "cloudfakes/TestUserLoginClient.h"

#include <QSettings>

namespace korv {

TestUserLoginClient::TestUserLoginClient(QObject* parent)
    : IUserLoginClient(parent)
{
}

TestUserLoginClient::TestUserLoginClient()
    : IUserLoginClient()
{
}

TestUserLoginClient::TestUserLoginClient(QObjectPrivate& dd, QObject* parent)
    : IUserLoginClient(dd, parent)
{
}

TestUserLoginClient::~TestUserLoginClient() = default;

QString TestUserLoginClient::testPassword()
{
    const QString fromEnvironment = qEnvironmentVariable(passwordVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The setting is read through a default-constructed QSettings, so it is found under the
    // organisation and application names in force at the time of the call.
    const QString fromSettings = QSettings().value(QLatin1String(passwordSetting)).toString();
    return fromSettings.isEmpty() ? QString::fromLatin1(defaultPassword) : fromSettings;
}

void TestUserLoginClient::authenticate(const Credentials& credentials)
{
    const Credentials expected(QLatin1String(userName), testPassword());
    // Name and password are compared together, so the one message does not tell which was wrong.
    if (credentials != expected) {
        emit authenticationFailed(QStringLiteral("Bad credentials"));
        return;
    }
    User user(QStringLiteral("1"), QLatin1String(displayName), credentials);
    user.setEmail(QLatin1String(email));
    emit authenticated(user);
}

QString TestUserLoginClient::signUpLink() const
{
    return QStringLiteral("SignUpLink");
}

QString TestUserLoginClient::forgotPasswordLink() const
{
    return QStringLiteral("ForgotPasswordLink");
}

} // namespace korv
