/*
 * Runs the download as a state machine driven by the family's two receive signals. A page answer
 * either asks for the next page or ends the listing, which filters the queue and enters the
 * fetching state; entering it sends the first batch of flight requests. An accepted flight frees a
 * place in the pending set, and that place is refilled from the queue, so the answers themselves
 * keep the download moving. Both handlers test the state before they touch the queue or the
 * pending set, so an answer outside its phase changes nothing.
 */
#include "LogbookClient.h"

#include <logbookwire/FilterFlags.h>
#include <logbookwire/GetFlight.h>
#include <logbookwire/GetFlightList.h>

#include <QDebug>

namespace kelserviceqt {

namespace {

// The capacity of a FlightList page.
constexpr quint32 PageLimit = 512;

} // namespace

LogbookClient::LogbookClient(lgbk::LogbookFamily* family, int defaultHeaderId, QObject* parent)
    : QObject(parent)
    , m_family(family)
    , m_defaultHeaderId(defaultHeaderId)
{
    connect(m_family, &lgbk::LogbookFamily::flightListReceived, this, &LogbookClient::onFlightListReceived);
    connect(m_family, &lgbk::LogbookFamily::flightReceived, this, &LogbookClient::onFlightReceived);
}

bool LogbookClient::start()
{
    // Nothing has to be cleared for a second download: getNextFlight moves to Finished only with
    // the queue and the pending set both empty.
    if (m_state != Idle && m_state != Finished)
        return false;
    // Assigned directly because setState(ListingFlights) sends the first page request itself;
    // using it here as well would send two.
    m_state = ListingFlights;
    getNextFlightList(0);
    return true;
}

void LogbookClient::setFlightFilterCallback(const FlightFilter& callback)
{
    m_filter = callback;
}

bool LogbookClient::hasFinished() const
{
    return m_state == Finished;
}

void LogbookClient::getNextFlightList(quint32 offset)
{
    lgbk::FilterFlags flags;
    flags.setIdle(true);
    flags.setFlight(true);
    flags.setHandHeld(true);
    const lgbk::GetFlightList request(offset, PageLimit, flags, kelnetqt::String<1024>());
    // Stored before the send, since an answer arriving inside the send is compared with it.
    m_askedOffset = offset;
    m_family->sendGetFlightList(request, m_defaultHeaderId, kelnetqt::Header::OverrideFunc());
    qDebug() << "getNextFlightList" << offset;
}

void LogbookClient::onFlightListReceived(const lgbk::FlightList& flightList, const kelnetqt::Header&)
{
    qDebug() << "onFlightListReceived" << flightList.flights().size();
    if (m_state != ListingFlights)
        return;
    for (const lgbk::VersionedUid& entry : flightList.flights())
        m_queue.append({entry.uid().value().value(), entry.version()});

    const quint32 next = flightList.offset() + quint32(flightList.flights().size());
    if (next < flightList.total()) {
        if (!flightList.flights().isEmpty() && next > m_askedOffset) {
            getNextFlightList(next);
            return;
        }
        // The same page again would never end the listing.
        qDebug() << "Flight list ends early at offset" << next << "of" << flightList.total();
    }
    endListing();
}

void LogbookClient::endListing()
{
    // The filter's result replaces the queue, so it decides both which flights are fetched and in
    // what order.
    if (m_filter)
        m_queue = m_filter(m_queue);
    if (m_state != FetchingFlights)
        setState(FetchingFlights);
}

void LogbookClient::getNextFlight()
{
    // The limit counts distinct uids: a uid that is already pending takes no second place.
    while (quint32(m_pending.size()) < MaxParallelFlightRequests && !m_queue.isEmpty()) {
        const VersionedUid entry = m_queue.takeFirst();
        const lgbk::GetFlight request{lgbk::FlightUid(kelnetqt::String<40>(entry.uid))};
        // Pending before it is sent: a peer in the same process may answer inside the send.
        m_pending.insert(entry.uid);
        m_family->sendGetFlight(request, m_defaultHeaderId, kelnetqt::Header::OverrideFunc());
        qDebug() << "getNextFlight" << entry.uid;
    }
    if (m_pending.isEmpty() && m_queue.isEmpty())
        setState(Finished);
}

void LogbookClient::onFlightReceived(const lgbk::Flight& flight, const kelnetqt::Header&)
{
    qDebug() << "onFlightReceived";
    if (m_state != FetchingFlights)
        return;
    const QString uid = flight.uid().value().value();
    if (!m_pending.remove(uid)) {
        qDebug() << "Flight" << uid << "was not asked for: dropped";
        return;
    }
    Q_EMIT flightReceived(uid, flight.version(), flight.json().value());
    getNextFlight();
}

void LogbookClient::setState(State state)
{
    // With answers arriving inside the send, an inner getNextFlight may reach Finished before the
    // outer one does; the repeated state stops here and the signal is not emitted twice.
    if (state == m_state)
        return;
    m_state = state;
    switch (state) {
    case ListingFlights:
        getNextFlightList(0);
        break;
    case FetchingFlights:
        getNextFlight();
        break;
    case Finished:
        Q_EMIT finished();
        break;
    case Idle:
        break;
    }
}

} // namespace kelserviceqt
