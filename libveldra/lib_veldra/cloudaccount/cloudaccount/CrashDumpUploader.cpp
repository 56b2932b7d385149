/*
 * Wraps each crash dump in a small JSON message and hands it to an SqsUploader child, which does
 * the sending. The child's result signal is connected straight to this class's own, so no state is
 * kept here for each dump. Only the environment name is remembered between uploads.
 */
#include "cloudaccount/CrashDumpUploader.h"

#include "cloudaccount/CloudLogging_p.h"
#include "cloudaccount/SqsUploader_p.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace korv {

CrashDumpUploader::CrashDumpUploader(QObject* parent)
    : QObject(parent)
    , m_environment(sqsEnvironment("KorvaneCrashDumpDatabase"))
{
    m_uploader = new SqsUploader(sqsCredentials(m_environment), SqsClientConfiguration(),
                                 sqsSetting(m_environment, CloudSettings::sqsCrashDumpQueueUrl), this);
    connect(m_uploader, &SqsUploader::uploaded, this, &CrashDumpUploader::uploaded);
}

CrashDumpUploader::~CrashDumpUploader() = default;

void CrashDumpUploader::upload(const QString& id, const QString& crashDump)
{
    const QJsonObject message{{QStringLiteral("id"), id},
                              {QStringLiteral("crashdump"), crashDump},
                              {QStringLiteral("datetime_utc"), QDateTime::currentDateTimeUtc().toSecsSinceEpoch()}};
    // Has to precede upload, so that a key pair or queue changed in the settings since the last
    // dump applies to this one.
    m_uploader->configure(sqsCredentials(m_environment),
                          sqsSetting(m_environment, CloudSettings::sqsCrashDumpQueueUrl));
    m_uploader->upload(id, QJsonDocument(message).toJson(QJsonDocument::Indented), {});
}

} // namespace korv
