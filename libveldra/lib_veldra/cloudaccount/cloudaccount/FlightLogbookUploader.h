#pragma once

#include <cloudaccount/IFlightLogbookUploader.h>
#include <cloudaccount/cloudaccount_export.h>

namespace korv {

class SqsUploader;

/// Sends each flight's JSON, unchanged, to the flight queue with the one
/// message attribute "lumeris_version" (String: the software version).
///
/// The environment is chosen once, at construction, from the variable
/// `KorvaneLogbookDatabase` ("test" exactly selects "test", anything else
/// "prod"). Its key pair and queue are the settings
/// "cloud/sqs/<environment>/keyId", ".../secret" and ".../flightQueueUrl",
/// read before each message; while any is empty nothing is sent and the
/// flight is answered with `flightUploaded(uid, false)`.
class CLOUDACCOUNT_EXPORT FlightLogbookUploader : public IFlightLogbookUploader
{
    Q_OBJECT

public:
    explicit FlightLogbookUploader(const QString& softwareVersion, QObject* parent = nullptr);
    ~FlightLogbookUploader() override;

    const QString& softwareVersion() const;

    void uploadFlight(QString uid, const QString& flightJson) override;

private:
    SqsUploader* m_uploader = nullptr;
    QString m_softwareVersion;
    QString m_environment;
};

} // namespace korv
