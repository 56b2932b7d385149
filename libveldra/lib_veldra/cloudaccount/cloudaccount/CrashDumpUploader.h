#pragma once

#include <cloudaccount/cloudaccount_export.h>

#include <QObject>
#include <QString>

namespace korv {

class SqsUploader;

/// Sends crash dumps to the crash-dump queue: each as an indented JSON
/// object {"crashdump", "datetime_utc" (seconds since the epoch), "id"}
/// with a final line break, answered once by `uploaded` with the id.
///
/// The environment is chosen once, at construction, from the variable
/// `KorvaneCrashDumpDatabase` ("test" exactly selects "test", anything else
/// "prod"). Its key pair and queue are the settings
/// "cloud/sqs/<environment>/keyId", ".../secret" and
/// ".../crashDumpQueueUrl", read before each message; while any is empty
/// nothing is sent and the dump is answered with `uploaded(id, false)`.
class CLOUDACCOUNT_EXPORT CrashDumpUploader : public QObject
{
    Q_OBJECT

public:
    explicit CrashDumpUploader(QObject* parent = nullptr);
    ~CrashDumpUploader() override;

    void upload(const QString& id, const QString& crashDump);

signals:
    void uploaded(QString uid, bool success);

private:
    SqsUploader* m_uploader = nullptr;
    QString m_environment;
};

} // namespace korv
