/*
 * Signs a user in from the typed name alone and derives a repeatable uid from it. Both outcomes
 * are posted to the event loop, so a caller gets its answer after authenticate has returned.
 */
#include "cloudaccount/LocalLoginClient.h"

#include "cloudaccount/CloudLogging_p.h"

#include <QCryptographicHash>
#include <QTimer>

namespace korv {

LocalLoginClient::LocalLoginClient(QObject* parent)
    : IUserLoginClient(parent)
{
}

LocalLoginClient::~LocalLoginClient() = default;

void LocalLoginClient::authenticate(const Credentials& credentials)
{
    const QString name = credentials.username().trimmed();
    if (name.isEmpty()) {
        // With this object as context, the pending answer is dropped if the client is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { emit authenticationFailed(tr("Enter a user name")); });
        return;
    }
    const User user(localUid(name), name, Credentials(name));
    qCInfo(lcUserLogin) << "Local sign-in";
    QTimer::singleShot(0, this, [this, user] { emit authenticated(user); });
}

QString LocalLoginClient::signUpLink() const
{
    return QString();
}

QString LocalLoginClient::forgotPasswordLink() const
{
    return QString();
}

bool LocalLoginClient::opensLocalAccounts() const
{
    return true;
}

QString LocalLoginClient::localUid(const QString& userName)
{
    // Trimming here too gives " Ann " and "Ann" one uid, while "ann" gets another.
    const QByteArray digest =
        QCryptographicHash::hash(userName.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("local-") + QString::fromLatin1(digest);
}

} // namespace korv
