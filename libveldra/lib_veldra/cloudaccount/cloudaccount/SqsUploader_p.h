#pragma once

#include "cloudaccount/SqsClient_p.h"

#include <QObject>
#include <QString>

namespace korv {

/// Sends one message at a time to one queue and reports each outcome as
/// `uploaded(uid, success)`, exactly once per `upload` while the sender
/// lives. The completion holds only a weak reference to the sender: once
/// the sender is gone, nothing is delivered.
///
/// A sender whose queue URL or key pair is empty sends nothing: it warns and
/// reports `uploaded(uid, false)` from the event loop.
class SqsUploader : public QObject
{
    Q_OBJECT

public:
    SqsUploader(const SqsCredentials& credentials, const SqsClientConfiguration& configuration,
                const QString& queueUrl, QObject* parent = nullptr);
    ~SqsUploader() override;

    /// Replaces the key pair and the queue (the owners read them from the
    /// settings before each message).
    void configure(const SqsCredentials& credentials, const QString& queueUrl);

    void upload(const QString& uid, const QByteArray& body, const SqsMessageAttributes& attributes);

signals:
    void uploaded(QString uid, bool success);

private:
    void sendMessageComplete(const SqsSendMessageOutcome& outcome, const QString& uid);

    QString m_queueUrl;
    SqsCredentials m_credentials;
    SqsClient* m_client = nullptr;
};

/// The environment ("test" or "prod") that the variable selects: "test"
/// exactly, else "prod".
QString sqsEnvironment(const char* variable);
/// The settings value "cloud/sqs/<environment>/<name>".
QString sqsSetting(const QString& environment, const char* name);
SqsCredentials sqsCredentials(const QString& environment);

} // namespace korv
