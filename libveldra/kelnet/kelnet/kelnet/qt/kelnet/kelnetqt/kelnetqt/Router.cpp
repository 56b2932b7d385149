/*
 * Passes packets between interfaces by endpoint id. Adding an interface connects its packetOutput
 * to onMessageReceived, which gathers the targets from the header's own destinations and those of
 * its routing block, then hands the packet to each target in turn. The lookup table is filled from
 * an interface's endpoints when it is added, so they must be set before that.
 */
#include "Router.h"

#include <QVarLengthArray>

#include <algorithm>

namespace kelnetqt {

Router::Router(QObject* parent)
    : QObject(parent)
{
}

Router::Router(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

void Router::addInterface(Interface* interface)
{
    if (!interface)
        return;
    // A second connection would deliver each packet of this interface twice.
    if (!m_connected.contains(interface)) {
        m_connected.append(interface);
        connect(interface, &Interface::packetOutput, this,
                [this, interface](const Packet& packet) { onMessageReceived(packet, interface); });
        // A later interface may be created at the same address: it must be
        // connected again.
        connect(interface, &QObject::destroyed, this,
                [this, interface] { m_connected.removeOne(interface); });
    }
    // Also runs for an interface that is already connected, so adding it again registers its new
    // endpoints.
    for (quint8 endpoint : interface->endpoints())
        m_endpoints.insert(endpoint, interface);
}

void Router::addInterface(quint8 endpoint, Interface* interface)
{
    if (!interface)
        return;
    interface->setEndpoint(endpoint);
    addInterface(interface);
}

void Router::addInterface(const QList<quint8>& endpoints, Interface* interface)
{
    if (!interface)
        return;
    interface->setEndpoints(endpoints);
    addInterface(interface);
}

void Router::setDefaultInterface(Interface* interface)
{
    m_defaultInterface = interface;
}

void Router::onMessageReceived(const Packet& packet, Interface* from)
{
    const Header& header = packet.header();
    const QList<quint8>& memoryDestinations = header.destinations();
    const QList<quint8>& routingDestinations = header.routing().destinations();
    const bool routed = header.hasRouting();

    // The usual packet goes to one to four nodes: the list stays on the stack.
    QVarLengthArray<QPointer<Interface>, 4> targets;
    auto addTarget = [&targets, from](Interface* target) {
        // Drops unknown endpoints, the sender and repeats: if one interface holds destinations 3
        // and 4, a packet for both reaches it once.
        if (target && target != from && std::find(targets.cbegin(), targets.cend(), target) == targets.cend())
            targets.append(target);
    };
    // The default interface serves only packets that name no destination at all; one addressed
    // only to unknown endpoints goes nowhere.
    if (memoryDestinations.isEmpty() && (!routed || routingDestinations.isEmpty())) {
        addTarget(m_defaultInterface);
    } else {
        for (quint8 destination : memoryDestinations)
            addTarget(m_endpoints.value(destination));
        if (routed) {
            for (quint8 destination : routingDestinations)
                addTarget(m_endpoints.value(destination));
        }
    }

    // A delivery may destroy another target (or re-enter the router): each
    // target is checked for life just before its turn.
    const Routing routing = header.routing();
    for (const QPointer<Interface>& target : targets) {
        if (!target)
            continue;
        if (routed) {
            // Copies of a Packet share their header, so each target needs a newly built packet,
            // with an id of its own. Otherwise the destinations trimmed for one target would show
            // in the packets of the others.
            Packet copy(packet.header(), packet.messages());
            copy.editHeader().setRouting(updateRouting(routing, target), true);
            target->packetInput(copy);
        } else {
            target->packetInput(packet);
        }
    }
}

Routing Router::updateRouting(const Routing& routing, const Interface* target)
{
    QList<quint8> kept;
    // Keeps just the destinations this target serves: from 3, 4 and 7, a target with endpoints 3
    // and 7 gets 3 and 7. The list ends up empty when the target was chosen only by the header's
    // own destinations.
    for (quint8 destination : routing.destinations()) {
        if (target->endpoints().contains(destination))
            kept.append(destination);
    }
    Routing updated(routing.source(), kept);
    // The sum is capped as an int before it is narrowed, so the hop count stays at MaxHops instead
    // of wrapping.
    updated.setHops(quint8(qMin<int>(routing.hops() + 1, Routing::MaxHops)));
    return updated;
}

} // namespace kelnetqt
