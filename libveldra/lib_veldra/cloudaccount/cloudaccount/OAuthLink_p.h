#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

namespace korv {

/// An OAuth 2.0 link over Qt Network Authorization, offering the calls and
/// signals that `Authentication` uses.
///
/// Only grant flow 0 (authorisation code with a browser and a loopback
/// redirect) is supported: `link` with any other flow warns and emits
/// `linkingFailed`. The redirect is received on 127.0.0.1 at the local port;
/// a port that cannot be listened on, or an empty request or token URL, also
/// fails linking. `openBrowser` asks the receiver to open the authorisation
/// page. The link is linked once the token request was answered with a
/// token; `unlink` forgets the token and stops listening.
class OAuthLink : public QObject
{
    Q_OBJECT

public:
    enum GrantFlow {
        GrantFlowAuthorizationCode = 0,
        GrantFlowImplicit = 1,
        GrantFlowResourceOwnerPasswordCredentials = 2,
        GrantFlowDevice = 3,
    };

    explicit OAuthLink(QObject* parent = nullptr);
    ~OAuthLink() override;

    void setGrantFlow(int flow);
    int grantFlow() const;
    void setScope(const QString& scope);
    void setClientId(const QString& clientId);
    void setLocalPort(quint16 port);
    void setRequestUrl(const QString& url);
    void setTokenUrl(const QString& url);

    void link();
    void unlink();
    bool linked() const;
    QString token() const;
    QString refreshToken() const;
    QVariantMap extraTokens() const;

signals:
    void linkingFailed();
    void linkingSucceeded();
    void openBrowser(QUrl url);

private:
    void fail(const char* reason);
    void stopListening();

    int m_grantFlow = GrantFlowAuthorizationCode;
    QString m_scope;
    QString m_clientId;
    quint16 m_localPort = 0;
    QString m_requestUrl;
    QString m_tokenUrl;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QOAuth2AuthorizationCodeFlow> m_flow;
    QPointer<QOAuthHttpServerReplyHandler> m_replyHandler;
    bool m_linked = false;
};

} // namespace korv
