#pragma once

#include <cloudaccount/IUserLoginClient.h>
#include <cloudaccount/cloudaccount_export.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace korv {

/// Logs in through the identity provider's Authentication API: a POST of
/// the credentials to "<base URL>/api/v1/authn".
///
/// The provider's address is the setting "cloud/login/baseUrl"
/// (`BaseUrlSetting`, QSettings of the application), empty by default; the
/// program hands `configuredBaseUrl` to `setBaseUrl`, and while it is empty
/// it logs in with `LocalLoginClient` instead.
///
/// The API token is the setting "cloud/login/apiToken" (QSettings of the
/// application), read at each request and never logged; while it is empty
/// no "Authorization" header is sent. Without a network access manager
/// `authenticate` does nothing.
///
/// A reply whose status is "SUCCESS" but that names no user id is refused
/// like any other status ("Access denied:" with the reply).
///
/// Replies are logged and shown without their token members (every member
/// whose name ends in "Token" or "token", at any depth).
///
/// The request carries credentials (the password, and the token): it follows
/// a redirect only to the provider's own scheme, host and port, and a reply
/// holds at most `MaxReplyBytes`; a transfer that moves no data for 30 s
/// fails (`ReplyGuard`). Such a failure is `authenticationFailed` with the
/// guard's text, which names the host.
class CLOUDACCOUNT_EXPORT OktaLoginClient : public IUserLoginClient
{
    Q_OBJECT

public:
    OktaLoginClient(QNetworkAccessManager* manager, QObject* parent = nullptr);
    ~OktaLoginClient() override;

    static constexpr const char* BaseUrlSetting = "cloud/login/baseUrl";
    /// The largest reply read.
    static constexpr qint64 MaxReplyBytes = qint64(1) << 20;
    /// The value of the setting "cloud/login/baseUrl" (empty when not set).
    static QString configuredBaseUrl();

    const QString& baseUrl() const;
    void setBaseUrl(const QString& baseUrl);

    void authenticate(const Credentials& credentials) override;
    QString signUpLink() const override;
    QString forgotPasswordLink() const override;

protected:
    void handleAuthenticationReply(QNetworkReply* reply, const Credentials& credentials);
    void parseAuthenticationReply(const QByteArray& reply, const Credentials& credentials);

private:
    QString m_baseUrl;
    QNetworkAccessManager* m_manager = nullptr;
};

} // namespace korv
