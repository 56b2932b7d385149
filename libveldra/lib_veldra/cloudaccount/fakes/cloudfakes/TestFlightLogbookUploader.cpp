/*
 * Stands in for a real uploader by answering from two switches, without any network or event loop.
 */
#include "cloudfakes/TestFlightLogbookUploader.h"

namespace korv {

TestFlightLogbookUploader::TestFlightLogbookUploader(QObject* parent)
    : IFlightLogbookUploader(parent)
{
}

TestFlightLogbookUploader::TestFlightLogbookUploader()
    : IFlightLogbookUploader()
{
}

TestFlightLogbookUploader::TestFlightLogbookUploader(QObjectPrivate& dd, QObject* parent)
    : IFlightLogbookUploader(dd, parent)
{
}

TestFlightLogbookUploader::~TestFlightLogbookUploader() = default;

void TestFlightLogbookUploader::uploadFlight(QString uid, const QString& flightJson)
{
    // The outcome comes first and the data second, both before the call returns, so listeners must
    // be connected beforehand. Either switch being off makes the outcome false.
    emit flightUploaded(uid, m_succeeds && m_hasNetwork);
    emit dataUploaded(uid, flightJson);
}

void TestFlightLogbookUploader::setHasNetwork(bool hasNetwork)
{
    m_hasNetwork = hasNetwork;
}

void TestFlightLogbookUploader::setSucceeds(bool succeeds)
{
    m_succeeds = succeeds;
}

} // namespace korv
