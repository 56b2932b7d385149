/*
 * Answers each request of the logbook, identification and protocol families from the scenario held
 * in memory. A family object raises a signal for an incoming request, and the connected handler
 * first asks keepSilent, then looks up the data, raises a counter and sends the reply through the
 * same family object. The reply header comes from a function that replyTo or replyAs builds from
 * the request's header. Whatever the outcome, requestHandled is emitted last, so the counters are
 * up to date when a listener reads them.
 */
#include "ScriptedDrone.h"

#include <algorithm>

namespace dronetest {

namespace {

// The capacity of a FlightList page.
constexpr quint32 PageCapacity = 512;

} // namespace

ScriptedDrone::ScriptedDrone(const Scenario& scenario, kelnetqt::GlobalDispatcher* dispatcher, quint8 endpoint,
                             int headerId, QObject* parent)
    : QObject(parent)
    , m_scenario(scenario)
    , m_dispatcher(dispatcher)
    , m_endpoint(endpoint)
    , m_identificationEndpoint(endpoint)
    , m_headerId(headerId)
{
    // The dispatcher is given pointers to members of this object, so it has to exist before the
    // drone does and stay valid while the drone is in use.
    m_dispatcher->addFamily(&m_identification);
    m_dispatcher->addFamily(&m_protocol);
    m_dispatcher->addFamily(&m_logbook);
    connect(&m_logbook, &lgbk::LogbookFamily::getFlightListReceived, this, &ScriptedDrone::onGetFlightList);
    connect(&m_logbook, &lgbk::LogbookFamily::getFlightReceived, this, &ScriptedDrone::onGetFlight);
    connect(&m_identification, &id::IdentificationFamily::getRobotReceived, this, &ScriptedDrone::onGetRobot);
    connect(&m_identification, &id::IdentificationFamily::getDeviceInfoReceived, this,
            &ScriptedDrone::onGetDeviceInfo);
    connect(&m_protocol, &ptc::ProtocolFamily::getFamiliesVersionsReceived, this,
            &ScriptedDrone::onGetFamiliesVersions);
}

kelnetqt::Header::OverrideFunc ScriptedDrone::replyTo(const kelnetqt::Header& request) const
{
    return replyAs(request, m_endpoint);
}

kelnetqt::Header::OverrideFunc ScriptedDrone::replyAs(const kelnetqt::Header& request, quint8 endpoint) const
{
    // The request header and the routing flag are copied into the function, so it holds no
    // reference to the handler's arguments, and a later setUnroutedAnswers affects only replies
    // built after it.
    return [request, endpoint, unrouted = m_unrouted](kelnetqt::Header& header) {
        // reply comes first because unsetRouting has to act on the header that reply has filled
        // in.
        header.reply(request, endpoint);
        if (unrouted)
            header.unsetRouting();
    };
}

bool ScriptedDrone::keepSilent(const QString& message)
{
    if (!m_silent)
        return false;
    ++m_requests.unanswered;
    Q_EMIT requestHandled(message);
    return true;
}

void ScriptedDrone::onGetFlightList(const lgbk::GetFlightList& request, const kelnetqt::Header& header)
{
    if (keepSilent("GetFlightList"))
        return;
    const QList<Scenario::Flight>& flights = m_scenario.flights;
    const quint32 total = quint32(flights.size());
    // Clamping the offset keeps total - first from wrapping below zero, as both are unsigned. With
    // 1100 flights, offset 1024 and a limit of at least 76, first is 1024 and end is 1024 + 76 =
    // 1100. An offset past the end gives an empty page that still carries the total and the
    // requested offset.
    const quint32 first = std::min(request.offset(), total);
    const quint32 end = first + std::min({request.limit(), PageCapacity, total - first});
    lgbk::FlightList page(total, request.offset(), {});
    for (quint32 i = first; i < end; ++i)
        page.editFlights().append(lgbk::VersionedUid(lgbk::FlightUid(flights[int(i)].uid), flights[int(i)].version));
    ++m_requests.flightLists;
    m_logbook.sendFlightList(page, m_headerId, replyTo(header));
    Q_EMIT requestHandled("GetFlightList");
}

void ScriptedDrone::onGetFlight(const lgbk::GetFlight& request, const kelnetqt::Header& header)
{
    if (keepSilent("GetFlight"))
        return;
    const QString uid = request.uid().value().value();
    // The first match wins, so when two flights share a uid the later one is listed but cannot be
    // fetched.
    const auto flight = std::find_if(m_scenario.flights.begin(), m_scenario.flights.end(),
                                     [&uid](const Scenario::Flight& f) { return f.uid == uid; });
    if (flight == m_scenario.flights.end()) {
        ++m_requests.unanswered;
    } else {
        ++m_requests.flights;
        m_logbook.sendFlight(lgbk::Flight(lgbk::FlightUid(flight->uid), flight->version, flight->json), m_headerId,
                             replyTo(header));
    }
    Q_EMIT requestHandled("GetFlight");
}

void ScriptedDrone::onGetRobot(const kelnetqt::Header& header)
{
    if (keepSilent("GetRobot"))
        return;
    ++m_requests.robots;
    m_identification.sendRobot(m_scenario.robot, m_headerId, replyAs(header, m_identificationEndpoint));
    Q_EMIT requestHandled("GetRobot");
}

void ScriptedDrone::onGetDeviceInfo(const id::GetDeviceInfo& request, const kelnetqt::Header& header)
{
    if (keepSilent("GetDeviceInfo"))
        return;
    const auto info = std::find_if(m_scenario.devices.begin(), m_scenario.devices.end(),
                                   [&request](const id::DeviceInfo& d) { return d.identifier() == request.identifier(); });
    if (info == m_scenario.devices.end()) {
        ++m_requests.unanswered;
    } else {
        ++m_requests.deviceInfos;
        m_identification.sendDeviceInfo(*info, m_headerId, replyAs(header, m_identificationEndpoint));
    }
    Q_EMIT requestHandled("GetDeviceInfo");
}

void ScriptedDrone::onGetFamiliesVersions(const kelnetqt::Header& header)
{
    if (keepSilent("GetFamiliesVersions"))
        return;
    kelnetqt::Vector<ptc::FamilyVersion, 64> families;
    // A families list that is present but empty is announced as empty; only an absent one falls
    // through to the dispatcher.
    if (m_scenario.families) {
        for (const ptc::FamilyVersion& family : *m_scenario.families)
            families.append(family);
    } else {
        // This takes whatever is registered with the dispatcher at the time of the request,
        // including families added by others.
        const auto& own = m_dispatcher->families();
        for (auto it = own.begin(); it != own.end(); ++it)
            families.append(ptc::FamilyVersion(it.key(), it.value()->familyVersion(), it.value()->familyHash()));
    }
    ++m_requests.familiesVersions;
    m_protocol.sendFamiliesVersions(ptc::FamiliesVersions(m_endpoint, families), m_headerId, replyTo(header));
    Q_EMIT requestHandled("GetFamiliesVersions");
}

} // namespace dronetest
