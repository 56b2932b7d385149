/*
 * Checks that a queue and key pair are set, hands the message to the `SqsClient` it owns and turns
 * the outcome into the `uploaded` signal. The uid travels inside the completion, so the uploader
 * keeps no list of messages under way. The free functions at the end read the environment and the
 * key pair from which an owner configures it.
 */
#include "cloudaccount/SqsUploader_p.h"

#include "cloudaccount/CloudLogging_p.h"

#include <QPointer>
#include <QProcessEnvironment>
#include <QSettings>

namespace korv {

SqsUploader::SqsUploader(const SqsCredentials& credentials, const SqsClientConfiguration& configuration,
                         const QString& queueUrl, QObject* parent)
    : QObject(parent)
    , m_queueUrl(queueUrl)
    , m_credentials(credentials)
    , m_client(new SqsClient(credentials, configuration, this))
{
}

SqsUploader::~SqsUploader() = default;

// The pair is kept twice: the copy here serves the emptiness check in `upload`, the client's copy
// signs.
void SqsUploader::configure(const SqsCredentials& credentials, const QString& queueUrl)
{
    m_credentials = credentials;
    m_queueUrl = queueUrl;
    m_client->setCredentials(credentials);
}

void SqsUploader::upload(const QString& uid, const QByteArray& body, const SqsMessageAttributes& attributes)
{
    if (m_queueUrl.isEmpty() || m_credentials.accessKeyId.isEmpty() || m_credentials.secretAccessKey.isEmpty()) {
        qCWarning(lcCloudAccount) << "Message queue is not configured, not sent:" << uid;
        // Queued so that the signal never fires inside `upload`, as with a real send; the call is
        // dropped if the uploader is destroyed first.
        QMetaObject::invokeMethod(this, [this, uid] { emit uploaded(uid, false); }, Qt::QueuedConnection);
        return;
    }
    qCDebug(lcCloudAccount) << "Uploading: " << uid << body;
    QPointer<SqsUploader> self(this);
    m_client->sendMessage(m_queueUrl, body, attributes, [self, uid](const SqsSendMessageOutcome& outcome) {
        if (self)
            self->sendMessageComplete(outcome, uid);
    });
}

void SqsUploader::sendMessageComplete(const SqsSendMessageOutcome& outcome, const QString& uid)
{
    if (outcome.success)
        qCDebug(lcCloudAccount) << "Successfully sent message to " << m_queueUrl;
    else
        qCDebug(lcCloudAccount).noquote() << "Error sending message to " + m_queueUrl + ": " + outcome.errorMessage;
    emit uploaded(uid, outcome.success);
}

QString sqsEnvironment(const char* variable)
{
    // An unset variable reads as "prod", and so does any other spelling, such as "Test".
    const QString value =
        QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(variable), QStringLiteral("prod"));
    return value == QLatin1String("test") ? QStringLiteral("test") : QStringLiteral("prod");
}

// A missing entry gives an empty text, which `upload` later treats as not configured. Both
// placeholders are filled in one pass, so a "%2" inside the environment would not be replaced
// again.
QString sqsSetting(const QString& environment, const char* name)
{
    return QSettings()
        .value(QString::fromLatin1(CloudSettings::sqsGroup).arg(environment, QString::fromLatin1(name)))
        .toString();
}

SqsCredentials sqsCredentials(const QString& environment)
{
    return SqsCredentials{sqsSetting(environment, CloudSettings::sqsKeyId),
                          sqsSetting(environment, CloudSettings::sqsSecret)};
}

} // namespace korv
