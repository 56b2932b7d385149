/*
 * Passes flight logbooks to an SqsUploader child as message bodies, with the software version
 * attached beside the body and not inside it. The child's result goes out directly through the
 * signal inherited from the interface, so callers need only know IFlightLogbookUploader. The
 * version and the environment stay fixed for the life of the object.
 */
#include "cloudaccount/FlightLogbookUploader.h"

#include "cloudaccount/CloudLogging_p.h"
#include "cloudaccount/SqsUploader_p.h"

namespace korv {

FlightLogbookUploader::FlightLogbookUploader(const QString& softwareVersion, QObject* parent)
    : IFlightLogbookUploader(parent)
    , m_softwareVersion(softwareVersion)
    , m_environment(sqsEnvironment("KorvaneLogbookDatabase"))
{
    m_uploader = new SqsUploader(sqsCredentials(m_environment), SqsClientConfiguration(),
                                 sqsSetting(m_environment, CloudSettings::sqsFlightQueueUrl), this);
    connect(m_uploader, &SqsUploader::uploaded, this, &IFlightLogbookUploader::flightUploaded);
}

FlightLogbookUploader::~FlightLogbookUploader() = default;

// The reference points into this object and must not be used after it is destroyed.
const QString& FlightLogbookUploader::softwareVersion() const
{
    return m_softwareVersion;
}

void FlightLogbookUploader::uploadFlight(QString uid, const QString& flightJson)
{
    // Key pair and queue are read again first, so changed settings take effect without a new
    // uploader.
    m_uploader->configure(sqsCredentials(m_environment), sqsSetting(m_environment, CloudSettings::sqsFlightQueueUrl));
    const SqsMessageAttributes attributes{
        {QStringLiteral("lumeris_version"), SqsMessageAttributeValue{QStringLiteral("String"), m_softwareVersion}}};
    m_uploader->upload(uid, flightJson.toUtf8(), attributes);
}

} // namespace korv
