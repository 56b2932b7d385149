#pragma once

#include <QList>
#include <memory>
#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/HeaderGenerator.h>
#include <kelnetqt/Link.h>
#include <kelnetqt/RequestTracker.h>
#include <kelnetqt/Router.h>
#include <kelnetqt/Tracking.h>
#include <kelutilsqt/FakeTimerEngine.h>

#include "FakeTime.h"

namespace kelnettest {

// One protocol stack: a global dispatcher serving its own endpoint, a link
// towards the peer's endpoint, a router joining both (the dispatcher is the
// default interface, as received packets carry no in-memory destinations) and
// a started request tracker.
//
// Header templates: PlainHeaderId (sequence and timestamp, addressed to the
// peer) and TrackedHeaderId (the same, acknowledgement required, valid
// for ValidityMs).
struct Stack
{
    static constexpr int PlainHeaderId = 0;
    static constexpr int TrackedHeaderId = 1;
    static constexpr int ValidityMs = 2000;
    static constexpr int RunPeriodMs = 10;

    Stack(quint8 self, quint8 peer)
        : endpoint(self)
    {
        router.addInterface(self, &dispatcher);
        router.addInterface(peer, &link);
        router.setDefaultInterface(&dispatcher);
        dispatcher.setTracker(&tracker);
        tracker.start(RunPeriodMs);

        kelnetqt::HeaderGenerator* headers = dispatcher.headerGenerator();
        for (int id : {PlainHeaderId, TrackedHeaderId}) {
            kelnetqt::Header& header = headers->editHeader(id);
            header.setSequence(0, true);
            header.setTimestamp(kelnetqt::Timestamp(0), true);
            header.setDestinations({peer});
        }
        headers->editHeader(TrackedHeaderId).setTracking(kelnetqt::Tracking(ValidityMs, true));
    }

    const quint8 endpoint;
    kelnetqt::RequestTracker tracker;
    kelnetqt::GlobalDispatcher dispatcher;
    kelnetqt::Link link;
    kelnetqt::Router router;
};

// Two protocol stacks, an application side and a drone side, whose links are
// joined by an in-process byte pipe: every frame one link writes is given at
// once to the other link. All timers come from a fresh fake timer engine,
// installed before the stacks are made; advance() moves its time.
//
// A scripted drone answers a request from a slot on its family's signal by
// sending with the override replyTo(requestHeader).
class TwoStacks
{
public:
    static constexpr quint8 AppEndpoint = 1;
    static constexpr quint8 DroneEndpoint = 2;

    TwoStacks()
        : m_engine(installFakeTimerEngine())
        , app(AppEndpoint, DroneEndpoint)
        , drone(DroneEndpoint, AppEndpoint)
    {
        QObject::connect(&app.link, &kelnetqt::Link::sendBytes, &drone.link, [this](const QByteArray& bytes) {
            appToDrone.append(bytes);
            drone.link.bytesReceived(bytes);
        });
        QObject::connect(&drone.link, &kelnetqt::Link::sendBytes, &app.link, [this](const QByteArray& bytes) {
            droneToApp.append(bytes);
            app.link.bytesReceived(bytes);
        });
    }

    kelnetqt::FakeTimerEngine& engine() { return *m_engine; }
    // Moves fake time on by ms, in steps of stepMs.
    void advance(int ms, int stepMs = 1) { m_engine->timeElapsed(ms, stepMs); }

    // The override with which the drone answers request: back to the link it
    // came from, acknowledging it.
    static kelnetqt::Header::OverrideFunc replyTo(const kelnetqt::Header& request, quint8 source = DroneEndpoint)
    {
        return [request, source](kelnetqt::Header& header) { header.reply(request, source); };
    }

private:
    kelnetqt::FakeTimerEngine* m_engine; // owned by the timer engine holder

public:
    Stack app;
    Stack drone;
    QList<QByteArray> appToDrone; // frames, in order
    QList<QByteArray> droneToApp;
};

} // namespace kelnettest
