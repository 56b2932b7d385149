#pragma once

#include <cloudaccount/cloudaccount_export.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkAccessManager;

namespace korv {

class OAuthLink;

/// Login through an OpenID Connect server: the authorisation-code flow in
/// the user's browser (`openUrl` asks the receiver to open the page) with the
/// redirect received on 127.0.0.1:12345.
///
/// The environment is chosen at construction from the variable `KorvaneCloud`
/// ("test" exactly selects "test", anything else "prod"); its server is the
/// setting "cloud/openid/<environment>/server" (QSettings of the
/// application, such as https://id.example.com), read at each login and
/// logout. Without a server, `login` fails linking and `logout` sends
/// nothing.
///
/// `login` ends in `gotToken` and `linkingSucceeded` (after
/// `extraTokensReady` when the server gave more than the access token), or in
/// `linkingFailed`. `logout` posts the refresh token to the server's logout
/// endpoint and emits `loggedOut` when it answers with an empty body. That
/// request carries the access token: it follows a redirect only to the
/// server's own scheme, host and port (any other is refused with a warning
/// naming the host), reads at most `MaxReplyBytes` and fails after 30 s
/// without data (`ReplyGuard`).
class CLOUDACCOUNT_EXPORT Authentication : public QObject
{
    Q_OBJECT

public:
    Authentication(QNetworkAccessManager* manager, const QString& clientId, const QString& secondText,
                   QObject* parent = nullptr);
    ~Authentication() override;

    void login();
    void logout();

    /// The endpoints on the server.
    static QString authorizationPath();
    static QString tokenPath();
    static QString logoutPath();
    static constexpr quint16 redirectPort = 12345;
    /// The largest logout answer read.
    static constexpr qint64 MaxReplyBytes = qint64(1) << 20;

signals:
    void gotToken(QString token);
    void loggedOut();
    void extraTokensReady(QVariantMap extraTokens);
    void linkingFailed();
    void linkingSucceeded();
    void openUrl(QUrl url);

private slots:
    /// Runs the given grant flow (only 0, the authorisation code, is
    /// supported).
    void doOAuth(int grantFlowType);
    /// Checks the token with the server; no validation endpoint is defined,
    /// so this ends in `linkingFailed` unless a subclass of the server
    /// answers the empty address.
    void validateToken();
    void onLinkingSucceeded();
    void onFinished();

private:
    QString server() const;
    void applyServer();

    const QString m_clientId;
    const QString m_secondText;
    QNetworkAccessManager* m_manager = nullptr;
    OAuthLink* m_o2 = nullptr;
    QString m_environment;
};

} // namespace korv
