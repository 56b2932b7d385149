#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace korv {

/// The key pair that signs queue requests.
struct SqsCredentials {
    QString accessKeyId;
    QString secretAccessKey;
};

/// How the queue client talks to the service.
struct SqsClientConfiguration {
    QString region = QStringLiteral("us-east-1");
};

/// One message attribute: its data type ("String") and string value.
struct SqsMessageAttributeValue {
    QString dataType;
    QString stringValue;
};

using SqsMessageAttributes = QList<QPair<QString, SqsMessageAttributeValue>>;

struct SqsSendMessageOutcome {
    bool success = false;
    QString messageId;
    /// The service's <Error><Message>, or the network layer's text.
    QString errorMessage;
};

/// A small client of the queue service's `SendMessage` (Query API version
/// 2012-11-05), signed with AWS Signature Version 4 for the service "sqs".
///
/// The request is a form-encoded POST to the origin of the queue URL
/// (scheme, host and port) with Action, Version, QueueUrl, MessageBody and
/// MessageAttribute.N.{Name, Value.DataType, Value.StringValue}; the signed
/// headers are content-type, host and x-amz-date. HTTP 200 with a
/// SendMessageResponse is a success; anything else a failure carrying the
/// service's error message or the network error.
///
/// Each `sendMessage` calls its handler exactly once, on the client's thread,
/// when the answer arrives, the request fails or the transfer times out. A
/// client destroyed with requests under way drops their handlers.
///
/// The answers are bounded (`ReplyGuard`): at most `MaxAnswerBytes`, a
/// transfer that moves no data for 30 s fails, and the signed request
/// follows a redirect only to the queue's own scheme, host and port. The
/// failure then carries the guard's text, which names the host.
class SqsClient : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const SqsSendMessageOutcome&)>;

    /// The largest answer read.
    static constexpr qint64 MaxAnswerBytes = qint64(1) << 20;

    SqsClient(const SqsCredentials& credentials, const SqsClientConfiguration& configuration,
              QObject* parent = nullptr);
    ~SqsClient() override;

    void setCredentials(const SqsCredentials& credentials);

    void sendMessage(const QString& queueUrl, const QByteArray& body, const SqsMessageAttributes& attributes,
                     Handler handler);

    /// The form-encoded body of a SendMessage request.
    static QByteArray sendMessageBody(const QString& queueUrl, const QByteArray& body,
                                      const SqsMessageAttributes& attributes);
    /// The "Authorization" value of Signature Version 4 for a POST to "/" of
    /// `host` with the given content type, time and body.
    static QByteArray authorization(const SqsCredentials& credentials, const QString& region, const QString& service,
                                    const QByteArray& host, const QByteArray& contentType, const QDateTime& time,
                                    const QByteArray& body);
    /// What an answer of the service means: HTTP `status` with `answer`, the
    /// transfer having ended with `networkError` (its text `networkErrorText`).
    static SqsSendMessageOutcome outcomeOf(int status, const QByteArray& answer, bool networkError,
                                           const QString& networkErrorText);

private:
    void onFinished(QNetworkReply* reply);

    SqsCredentials m_credentials;
    SqsClientConfiguration m_configuration;
    QNetworkAccessManager* m_manager = nullptr;
    QHash<QNetworkReply*, Handler> m_handlers;
};

} // namespace korv
