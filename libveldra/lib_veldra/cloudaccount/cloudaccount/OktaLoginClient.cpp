/*
 * Logs a user in by posting the name and password as JSON to the login service's authentication
 * endpoint. The finished reply passes through two stages: the first sorts out transport failures,
 * the second reads the JSON and decides whether it names a logged-in user. Both stages report
 * through the signals inherited from IUserLoginClient. Before a reply is logged or quoted in a
 * failure message, its token fields are removed.
 */
#include "cloudaccount/OktaLoginClient.h"

#include "cloudaccount/CloudLogging_p.h"

#include <coretools/ReplyGuard.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

namespace korv {

namespace {

// Only the end of the name counts, in these two spellings: "sessionToken" and "token" match,
// "tokenType" and "TOKEN" do not.
bool isTokenName(const QString& name)
{
    return name.endsWith(QLatin1String("Token")) || name.endsWith(QLatin1String("token"));
}

// Works on a copy and descends through objects and arrays, so token fields are found at every
// depth. A matching field goes with its whole value, whatever its type.
QJsonValue withoutTokens(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end();) {
            if (isTokenName(it.key())) {
                // erase returns the next entry, so the iterator advances only in the other branch;
                // advancing here as well would skip a field.
                it = object.erase(it);
            } else {
                it.value() = withoutTokens(it.value());
                ++it;
            }
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = withoutTokens(*it);
        return array;
    }
    return value;
}

// Wraps the top level in a QJsonValue so the recursive overload can process it. A document that is
// not an array is treated as an object.
QJsonDocument withoutTokens(const QJsonDocument& document)
{
    if (document.isArray())
        return QJsonDocument(withoutTokens(QJsonValue(document.array())).toArray());
    return QJsonDocument(withoutTokens(QJsonValue(document.object())).toObject());
}

} // namespace

OktaLoginClient::OktaLoginClient(QNetworkAccessManager* manager, QObject* parent)
    : IUserLoginClient(parent)
    , m_manager(manager)
{
}

OktaLoginClient::~OktaLoginClient() = default;

QString OktaLoginClient::configuredBaseUrl()
{
    return QSettings().value(QLatin1String(BaseUrlSetting)).toString();
}

const QString& OktaLoginClient::baseUrl() const
{
    return m_baseUrl;
}

// The paths are appended to this text as it is and start with a slash, so a base that ends in one
// gives a double slash.
void OktaLoginClient::setBaseUrl(const QString& baseUrl)
{
    m_baseUrl = baseUrl;
}

QString OktaLoginClient::signUpLink() const
{
    return QStringLiteral("%1/signin/register").arg(m_baseUrl);
}

QString OktaLoginClient::forgotPasswordLink() const
{
    return QStringLiteral("%1/signin/forgot-password").arg(m_baseUrl);
}

void OktaLoginClient::authenticate(const Credentials& credentials)
{
    // Without a manager no request is sent, and neither signal follows.
    if (!m_manager)
        return;
    QNetworkRequest request(QUrl(m_baseUrl + QStringLiteral("/api/v1/authn")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    const QString token = QSettings().value(QLatin1String(CloudSettings::loginApiToken)).toString();
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "SSWS " + token.toUtf8());

    const QJsonObject options{{QStringLiteral("multiOptionalFactorEnroll"), false},
                              {QStringLiteral("warnBeforePasswordExpired"), false}};
    const QJsonObject body{{QStringLiteral("username"), credentials.username()},
                           {QStringLiteral("password"), credentials.password()},
                           {QStringLiteral("options"), options}};
    // Must be done before post, which takes the request as it stands at that moment.
    ReplyGuard::prepare(request, true);
    QNetworkReply* reply = m_manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    ReplyGuard::Limits limits;
    limits.maxBytes = MaxReplyBytes;
    limits.credentials = true;
    ReplyGuard::watch(reply, limits);
    // The credentials are captured by value, so the user reported later carries the pair this
    // request was sent with, even if authenticate is called again in the meantime.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, credentials] { handleAuthenticationReply(reply, credentials); });
}

void OktaLoginClient::handleAuthenticationReply(QNetworkReply* reply, const Credentials& credentials)
{
    reply->deleteLater();
    ReplyGuard* guard = reply->findChild<ReplyGuard*>(QString(), Qt::FindDirectChildrenOnly);
    // The guard's own failure is tested first, so its text is reported in preference to the
    // reply's general network error.
    if (guard && !guard->failure().isEmpty()) {
        emit authenticationFailed(guard->failure());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        QString message = reply->errorString();
        // Only these errors get a text of their own; the others keep Qt's description. Qt reports
        // HTTP status 401 as AuthenticationRequiredError, which is why that case asks about the
        // password.
        switch (reply->error()) {
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::UnknownNetworkError:
            message = tr("No internet connection");
            break;
        case QNetworkReply::AuthenticationRequiredError:
            message = tr("Login failed. Are username/password correct?");
            break;
        default:
            break;
        }
        emit authenticationFailed(message);
        return;
    }
    // Once a guard is attached, the body has to be taken from it; reading the reply directly is
    // the fallback for a reply without one.
    parseAuthenticationReply(guard ? guard->take() : reply->readAll(), credentials);
}

void OktaLoginClient::parseAuthenticationReply(const QByteArray& reply, const Credentials& credentials)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError) {
        // Only the size is logged, because token fields cannot be picked out of text that does not
        // parse.
        qCDebug(lcCloudAccount) << "Reply:" << reply.size() << "bytes, not JSON";
        emit authenticationFailed(error.errorString());
        return;
    }
    const QJsonDocument shown = withoutTokens(document);
    qCDebug(lcCloudAccount).noquote() << "Reply:" << shown.toJson(QJsonDocument::Compact);

    // Missing or mistyped parts turn into empty objects and strings here, so an unexpected shape,
    // such as an array at the top, falls through to the failure at the end.
    const QJsonObject object = document.object();
    const QJsonObject user = object.value(QStringLiteral("_embedded")).toObject().value(QStringLiteral("user")).toObject();
    const QJsonObject profile = user.value(QStringLiteral("profile")).toObject();
    // The pattern is translatable so that a language can swap the two parts. Both are filled in by
    // one arg call, so a "%2" inside a first name is not replaced.
    const QString name = tr("%1 %2", "FirstName LastName")
                             .arg(profile.value(QStringLiteral("firstName")).toString(),
                                  profile.value(QStringLiteral("lastName")).toString());

    // A success that names no user is no login.
    if (object.value(QStringLiteral("status")).toString() == QLatin1String("SUCCESS")
        && !user.value(QStringLiteral("id")).toString().isEmpty()) {
        User loggedIn(user.value(QStringLiteral("id")).toString(), name, credentials);
        // The e-mail is taken from the profile's login field, not from the name that was typed.
        loggedIn.setEmail(profile.value(QStringLiteral("login")).toString());
        emit authenticated(loggedIn);
        return;
    }
    // Reached for any status other than "SUCCESS" and for a success without a user id. The message
    // quotes the stripped copy of the reply, not the original.
    emit authenticationFailed(QStringLiteral("Access denied:") + QString::fromUtf8(shown.toJson(QJsonDocument::Indented)));
}

} // namespace korv
