/*
 * Runs an OpenID Connect login and logout on top of an OAuthLink child that holds the tokens. A
 * login refreshes the endpoint addresses from the settings, drops the earlier link and starts a
 * new one, and the link's signals come back here to be passed on or turned into the token signals.
 * Logout reads its tokens from the same link, so they have to be there still when it runs. Login
 * traffic goes through the link's own network manager, logout and token validation through the one
 * given to the constructor.
 */
#include "cloudaccount/Authentication.h"

#include "cloudaccount/CloudLogging_p.h"
#include "cloudaccount/OAuthLink_p.h"

#include <coretools/ReplyGuard.h>

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QSettings>
#include <QUrlQuery>

namespace korv {

// The manager is borrowed as a plain pointer, so it has to outlive this object. It may be null:
// logout then returns without a signal and validateToken ends in linkingFailed.
Authentication::Authentication(QNetworkAccessManager* manager, const QString& clientId, const QString& secondText,
                               QObject* parent)
    : QObject(parent)
    , m_clientId(clientId)
    , m_secondText(secondText)
    , m_manager(manager)
{
    const QString cloud =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("KorvaneCloud"), QStringLiteral("prod"));
    m_environment = cloud == QLatin1String("test") ? QStringLiteral("test") : QStringLiteral("prod");

    m_o2 = new OAuthLink(this);
    // This value does not last until a login: doOAuth sets the flow again before each link, and
    // OAuthLink refuses to link with the device flow.
    m_o2->setGrantFlow(OAuthLink::GrantFlowDevice);
    m_o2->setScope(QStringLiteral("email"));
    m_o2->setClientId(m_clientId);
    m_o2->setLocalPort(redirectPort);
    applyServer();

    connect(m_o2, &OAuthLink::linkingFailed, this, &Authentication::linkingFailed);
    connect(m_o2, &OAuthLink::linkingSucceeded, this, &Authentication::onLinkingSucceeded);
    connect(m_o2, &OAuthLink::openBrowser, this, &Authentication::openUrl);
}

Authentication::~Authentication()
{
    // The child still exists here, because QObject deletes its children only after this body.
    // Unlinking closes the redirect port and detaches a flow that is still running.
    m_o2->unlink();
}

QString Authentication::authorizationPath()
{
    return QStringLiteral("/auth/realms/korvane/protocol/openid-connect/auth");
}

QString Authentication::tokenPath()
{
    return QStringLiteral("/auth/realms/korvane/protocol/openid-connect/token");
}

QString Authentication::logoutPath()
{
    return QStringLiteral("/auth/realms/korvane/protocol/openid-connect/logout");
}

QString Authentication::server() const
{
    return QSettings().value(QString::fromLatin1(CloudSettings::openIdServer).arg(m_environment)).toString();
}

void Authentication::applyServer()
{
    // An empty address has to give empty URLs, not a bare path, because OAuthLink recognises a
    // missing server by an empty URL.
    const QString address = server();
    m_o2->setRequestUrl(address.isEmpty() ? QString() : address + authorizationPath());
    m_o2->setTokenUrl(address.isEmpty() ? QString() : address + tokenPath());
}

void Authentication::login()
{
    doOAuth(OAuthLink::GrantFlowAuthorizationCode);
}

void Authentication::doOAuth(int grantFlowType)
{
    // The addresses and the flow must be in place before link, which reads them at once. Unlinking
    // here drops the old token even when link then fails on one of its early checks.
    applyServer();
    m_o2->setGrantFlow(grantFlowType);
    m_o2->unlink();
    m_o2->link();
}

void Authentication::onLinkingSucceeded()
{
    // Nothing is emitted unless the link still holds a granted flow, so receivers of gotToken can
    // rely on the login having completed.
    if (!m_o2->linked())
        return;
    const QVariantMap extraTokens = m_o2->extraTokens();
    if (!extraTokens.isEmpty())
        emit extraTokensReady(extraTokens);
    emit gotToken(m_o2->token());
    emit linkingSucceeded();
}

void Authentication::logout()
{
    if (!m_manager)
        return;
    const QString address = server();
    if (address.isEmpty()) {
        qCWarning(lcCloudAccount) << "OpenID Connect server is not configured: nothing sent";
        return;
    }
    QNetworkRequest request(QUrl(address + logoutPath()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Authorization", "Bearer " + m_o2->token().toUtf8());
    QUrlQuery body;
    // QUrlQuery leaves a plus sign as it is, and a form decoder would read that as a space.
    // Encoding first turns "a+b" into "a%2Bb", which the fully encoded output keeps.
    body.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_clientId)));
    body.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(QUrl::toPercentEncoding(m_o2->refreshToken())));
    // This has to come before post, since changes made to the request afterwards no longer reach
    // the reply.
    ReplyGuard::prepare(request, true);
    QNetworkReply* reply = m_manager->post(request, body.toString(QUrl::FullyEncoded).toUtf8());
    ReplyGuard::Limits limits;
    limits.maxBytes = MaxReplyBytes;
    limits.credentials = true;
    ReplyGuard* guard = ReplyGuard::watch(reply, limits);
    connect(reply, &QNetworkReply::finished, this, [this, reply, guard] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcCloudAccount).noquote() << "Logout failed:" << guard->errorString();
            return;
        }
        // A reply with a body does not count as a logout, even without a network error, and emits
        // nothing.
        if (guard->take().isEmpty())
            emit loggedOut();
    });
}

void Authentication::validateToken()
{
    if (m_manager && m_o2->linked()) {
        qCDebug(lcCloudAccount) << "Validating user token. Please wait...";
        QNetworkReply* reply = m_manager->get(QNetworkRequest(QUrl()));
        connect(reply, &QNetworkReply::finished, this, &Authentication::onFinished);
        return;
    }
    qCWarning(lcCloudAccount) << "ERROR: Application is not linked!";
    emit linkingFailed();
}

void Authentication::onFinished()
{
    // The reply is found through sender(), so this slot works only when a reply's signal invokes
    // it; a direct call ends in linkingFailed.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        emit linkingFailed();
        return;
    }
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) {
        // The body is searched as raw bytes and case-sensitively: "error" anywhere in it, even
        // inside a longer word, makes the result a failure.
        if (reply->readAll().contains("error"))
            emit linkingFailed();
        else
            emit linkingSucceeded();
        return;
    }
    qCWarning(lcCloudAccount) << "Reply error:"
                              << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error())
                              << "Reason:" << reply->errorString();
    emit linkingFailed();
}

} // namespace korv
