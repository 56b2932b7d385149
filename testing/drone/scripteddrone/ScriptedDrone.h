#pragma once

// The drone's side of the handshake and the logbook download, answering from
// a Scenario. It adds its own identification, protocol and logbook family
// objects to a global dispatcher and answers every request with a reply
// header (back to the asking endpoint, acknowledging it):
//
// - GetFlightList (offset, limit): a FlightList page of at most min(limit,
//   512) flights from that offset, with the total of the scenario;
// - GetFlight (uid): a Flight with the uid, version and JSON text; an uid
//   the scenario lacks gets no answer;
// - GetRobot: the scenario's robot; GetDeviceInfo (device): its device
//   information, or no answer for a device the scenario lacks;
// - GetFamiliesVersions: the scenario's families, or the dispatcher's own.
//
// In process, it sits on the drone stack of kelnettest::TwoStacks:
//
//     kelnettest::TwoStacks stacks;
//     dronetest::ScriptedDrone drone(scenario, &stacks.drone.dispatcher, TwoStacks::DroneEndpoint);
//
// and as a separate process it is the program scripteddrone_udp (see
// DroneProcess and UdpPipe). Later tests grow it with live streams.

#include "Scenario.h"

#include <identitywire/IdentificationFamily.h>
#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/Header.h>
#include <logbookwire/LogbookFamily.h>
#include <protocolwire/ProtocolFamily.h>

#include <QObject>

namespace dronetest {

class ScriptedDrone : public QObject
{
    Q_OBJECT

public:
    // The requests answered so far, by kind, and the ones left unanswered.
    struct Requests
    {
        int flightLists = 0;
        int flights = 0;
        int robots = 0;
        int deviceInfos = 0;
        int familiesVersions = 0;
        int unanswered = 0;
    };

    // `headerId` chooses the dispatcher's header template of the answers.
    ScriptedDrone(const Scenario& scenario, kelnetqt::GlobalDispatcher* dispatcher, quint8 endpoint, int headerId = 0,
                  QObject* parent = nullptr);

    const Scenario& scenario() const { return m_scenario; }
    void setScenario(const Scenario& scenario) { m_scenario = scenario; }
    const Requests& requests() const { return m_requests; }

    lgbk::LogbookFamily& logbook() { return m_logbook; }
    // The endpoint that answers identification requests (GetRobot,
    // GetDeviceInfo); the drone's own endpoint until set. A real drone
    // answers them from its avionics while the logger answers the rest.
    void setIdentificationEndpoint(quint8 endpoint) { m_identificationEndpoint = endpoint; }
    // Answers without a routing block, as some drone firmware sends them
    // (the request's routing is not echoed); routed answers by default.
    void setUnroutedAnswers(bool unrouted) { m_unrouted = unrouted; }
    // A silent drone counts every request as unanswered and answers none.
    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }
    id::IdentificationFamily& identification() { return m_identification; }
    ptc::ProtocolFamily& protocol() { return m_protocol; }

Q_SIGNALS:
    // After each request, answered or not (its message name).
    void requestHandled(const QString& message);

private:
    kelnetqt::Header::OverrideFunc replyTo(const kelnetqt::Header& request) const;
    kelnetqt::Header::OverrideFunc replyAs(const kelnetqt::Header& request, quint8 endpoint) const;
    // True (and the request counted unanswered) when the drone is silent.
    bool keepSilent(const QString& message);
    void onGetFlightList(const lgbk::GetFlightList& request, const kelnetqt::Header& header);
    void onGetFlight(const lgbk::GetFlight& request, const kelnetqt::Header& header);
    void onGetRobot(const kelnetqt::Header& header);
    void onGetDeviceInfo(const id::GetDeviceInfo& request, const kelnetqt::Header& header);
    void onGetFamiliesVersions(const kelnetqt::Header& header);

    Scenario m_scenario;
    kelnetqt::GlobalDispatcher* m_dispatcher;
    quint8 m_endpoint;
    quint8 m_identificationEndpoint;
    bool m_silent = false;
    bool m_unrouted = false;
    int m_headerId;
    Requests m_requests;
    id::IdentificationFamily m_identification;
    ptc::ProtocolFamily m_protocol;
    lgbk::LogbookFamily m_logbook;
};

} // namespace dronetest
