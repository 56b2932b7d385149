/*
 * Feeds pending flights to an uploader from a queue. uploadFlights loads the queue and makes the
 * first starts; after that each answer reaches onFlightUploaded, which calls uploadNext for one
 * more. Running uploads are not counted: the limit rests on one answer starting at most one
 * flight.
 */
#include "core/FlightLogbookUploadManager.h"

#include "core/CoreLogging_p.h"

#include <cloudaccount/IFlightLogbookUploader.h>

namespace korv {

FlightLogbookUploadManager::FlightLogbookUploadManager(IFlightLogbookDatabase* database,
                                                       IFlightLogbookUploader* uploader, QObject* parent)
    : QObject(parent),
      m_database(database),
      m_uploader(uploader)
{
    // Queued delivery also keeps an answer emitted from inside uploadFlight from re-entering
    // uploadNext.
    if (m_uploader)
        connect(m_uploader, &IFlightLogbookUploader::flightUploaded, this,
                &FlightLogbookUploadManager::onFlightUploaded, Qt::QueuedConnection);
}

FlightLogbookUploadManager::~FlightLogbookUploadManager() = default;

void FlightLogbookUploadManager::setFilter(Filter filter)
{
    m_filter = std::move(filter);
}

void FlightLogbookUploadManager::uploadFlights()
{
    m_finished = false;
    m_queue = m_database ? m_database->getFlightsToUpload() : QList<IFlightLogbookDatabase::Flight>();
    if (m_queue.isEmpty()) {
        m_finished = true;
        return;
    }
    // With two flights that both start, the third call finds the queue empty and sets m_finished
    // while they are still uploading.
    for (int i = 0; i < MaxParallelUploads; ++i)
        uploadNext();
}

bool FlightLogbookUploadManager::isFinished() const
{
    return m_finished;
}

void FlightLogbookUploadManager::onFlightUploaded(QString uid, bool success)
{
    if (success && m_database && !m_database->setFlightUploaded(uid))
        qCWarning(lcCore) << "Could not mark the logbook flight" << uid << "uploaded";
    uploadNext();
}

void FlightLogbookUploadManager::uploadNext()
{
    // A flight skipped here starts the next one at once, without recursion.
    while (!m_queue.isEmpty()) {
        const IFlightLogbookDatabase::Flight flight = m_queue.takeFirst();
        QString text = flight.flightData;
        if (m_filter) {
            text = m_filter(text);
            if (text.isEmpty()) {
                qCWarning(lcCore) << "The logbook flight" << flight.uid
                                  << "is not uploaded: its flight data does not parse";
                // A skipped flight gets no answer from the uploader, so returning here would leave
                // this slot idle for the rest of the run.
                continue;
            }
        }
        if (m_uploader)
            m_uploader->uploadFlight(flight.uid, text);
        return;
    }
    m_finished = true;
}

} // namespace korv
