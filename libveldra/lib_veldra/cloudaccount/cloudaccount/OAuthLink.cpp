/*
 * Wraps one Qt authorisation-code flow and the local HTTP listener that receives its redirect.
 * Each link builds a fresh pair: the listener first, then the flow, whose signals set the linked
 * state and are translated into this class's own. The listener lives only until the login succeeds
 * or fails, whereas the flow stays afterwards because it holds the tokens. The setters merely
 * store values, so they have to be called before link.
 */
#include "cloudaccount/OAuthLink_p.h"

#include "cloudaccount/CloudLogging_p.h"

#include <QNetworkAccessManager>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>

namespace korv {

OAuthLink::OAuthLink(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

OAuthLink::~OAuthLink() = default;

void OAuthLink::setGrantFlow(int flow)
{
    m_grantFlow = flow;
}

int OAuthLink::grantFlow() const
{
    return m_grantFlow;
}

void OAuthLink::setScope(const QString& scope)
{
    m_scope = scope;
}

void OAuthLink::setClientId(const QString& clientId)
{
    m_clientId = clientId;
}

void OAuthLink::setLocalPort(quint16 port)
{
    m_localPort = port;
}

void OAuthLink::setRequestUrl(const QString& url)
{
    m_requestUrl = url;
}

void OAuthLink::setTokenUrl(const QString& url)
{
    m_tokenUrl = url;
}

// Closes the listener before emitting, so a receiver that starts another login at once finds the
// port released.
void OAuthLink::fail(const char* reason)
{
    qCWarning(lcCloudAccount) << reason;
    stopListening();
    emit linkingFailed();
}

void OAuthLink::stopListening()
{
    if (m_replyHandler) {
        m_replyHandler->close();
        // Deletion is deferred because this can run inside a signal that the handler's own work
        // has set off.
        m_replyHandler->deleteLater();
    }
    m_replyHandler = nullptr;
}

// The early checks come before unlink, so a refused call leaves an earlier token in place.
void OAuthLink::link()
{
    if (m_grantFlow != GrantFlowAuthorizationCode) {
        qCWarning(lcCloudAccount) << "Grant flow not supported:" << m_grantFlow;
        emit linkingFailed();
        return;
    }
    if (m_requestUrl.isEmpty() || m_tokenUrl.isEmpty()) {
        fail("OpenID Connect server is not configured");
        return;
    }
    unlink();

    // The handler starts listening in its constructor, so a port already in use shows up in the
    // check below, before a browser is opened.
    m_replyHandler = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), m_localPort, this);
    if (!m_replyHandler->isListening()) {
        qCWarning(lcCloudAccount) << "Cannot listen for the login redirect on port" << m_localPort;
        fail("Linking failed");
        return;
    }

    m_flow = new QOAuth2AuthorizationCodeFlow(this);
    m_flow->setNetworkAccessManager(m_manager);
    m_flow->setAuthorizationUrl(QUrl(m_requestUrl));
    m_flow->setAccessTokenUrl(QUrl(m_tokenUrl));
    m_flow->setClientIdentifier(m_clientId);
    m_flow->setScope(m_scope);
    m_flow->setReplyHandler(m_replyHandler);

    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, &OAuthLink::openBrowser);
    connect(m_flow, &QAbstractOAuth::granted, this, [this] {
        // Set before the signal goes out, because Authentication asks linked() in its slot and
        // would otherwise ignore the success.
        m_linked = true;
        stopListening();
        emit linkingSucceeded();
    });
    connect(m_flow, &QAbstractOAuth2::error, this,
            [this](const QString& error, const QString&, const QUrl&) {
                qCWarning(lcCloudAccount) << "Login refused:" << error;
                fail("Linking failed");
            });
    connect(m_flow, &QAbstractOAuth::requestFailed, this, [this](QAbstractOAuth::Error error) {
        qCWarning(lcCloudAccount) << "Login request failed:" << int(error);
        fail("Linking failed");
    });
    m_flow->grant();
}

void OAuthLink::unlink()
{
    stopListening();
    if (m_flow) {
        // The old flow lives on until the event loop deletes it; without the disconnect, a late
        // signal from it could change the state of the next link.
        m_flow->disconnect(this);
        m_flow->deleteLater();
    }
    m_flow = nullptr;
    m_linked = false;
}

// The flag alone is not enough: the flow must still exist and still report itself as granted.
bool OAuthLink::linked() const
{
    return m_linked && m_flow && m_flow->status() == QAbstractOAuth::Status::Granted;
}

QString OAuthLink::token() const
{
    return m_flow ? m_flow->token() : QString();
}

QString OAuthLink::refreshToken() const
{
    return m_flow ? m_flow->refreshToken() : QString();
}

QVariantMap OAuthLink::extraTokens() const
{
    return m_flow ? m_flow->extraTokens() : QVariantMap();
}

} // namespace korv
