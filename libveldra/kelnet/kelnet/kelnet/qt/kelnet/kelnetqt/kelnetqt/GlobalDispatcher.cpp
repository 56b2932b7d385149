/*
 * Routes messages between families and the packet graph. Going out, a family's sendMessage signal
 * becomes a one-message packet, gets a generated header and leaves through packetOutput, by way of
 * the tracker if one is set. Coming in, packetInput shows the packet to the tracker and then hands
 * each message to the family registered for its id.
 */
#include "GlobalDispatcher.h"

#include "FamilyDispatcher.h"
#include "HeaderGenerator.h"
#include "RequestTracker.h"

namespace kelnetqt {

GlobalDispatcher::GlobalDispatcher(QObject* parent)
    : Dispatcher(parent)
    , m_headerGenerator(new HeaderGenerator(this))
{
}

void GlobalDispatcher::addFamily(FamilyDispatcher* family)
{
    if (!family)
        return;
    family->setVersions(&m_versions);
    const quint8 id = family->family();
    // Replaces an earlier family with this id in the map only; that family's signals stay
    // connected, so it can still send.
    m_families.insert(id, family);
    connect(family, &FamilyDispatcher::sendMessage, this, &GlobalDispatcher::sendMessage,
            Qt::UniqueConnection);
    connect(family, &FamilyDispatcher::messageReceived, this, &GlobalDispatcher::messageReceived,
            Qt::UniqueConnection);
    // The id is captured because the FamilyDispatcher part is already gone when destroyed is
    // emitted. The pointer comparison keeps a replacement under the same id from being removed.
    connect(family, &QObject::destroyed, this, [this, family, id] {
        if (m_families.value(id) == family)
            m_families.remove(id);
    });
    // A family may outlive the dispatcher: it must not go on serializing with
    // the table that dies with it.
    connect(this, &QObject::destroyed, family, [family, table = &m_versions] {
        // Only addresses are compared, as the table no longer exists by now; a family since given
        // another table keeps it.
        if (family->versions() == table)
            family->setVersions(nullptr);
    });
}

void GlobalDispatcher::setTracker(RequestTracker* tracker)
{
    if (m_tracker == tracker)
        return;
    // Without this the previous tracker could still send packets through this dispatcher.
    if (m_tracker)
        disconnect(m_tracker, &RequestTracker::sendPacket, this, &GlobalDispatcher::packetOutput);
    m_tracker = tracker;
    if (m_tracker)
        connect(m_tracker, &RequestTracker::sendPacket, this, &GlobalDispatcher::packetOutput);
}

RequestTracker* GlobalDispatcher::tracker() const
{
    return m_tracker;
}

IdentifierText GlobalDispatcher::messageName(const Identifier& identifier) const
{
    if (const FamilyDispatcher* family = m_families.value(identifier.family()))
        return IdentifierText(family->familyName(), family->messageName(identifier.message()));
    auto unknown = [](quint8 id) { return QStringLiteral("Unknown(0x%1)").arg(id, 2, 16, QLatin1Char('0')); };
    return IdentifierText(unknown(identifier.family()), unknown(identifier.message()));
}

void GlobalDispatcher::packetInput(const Packet& packet)
{
    // Acknowledgements are handled first, before any family reacts to the messages.
    if (m_tracker)
        m_tracker->checkForAck(packet);
    // A receiver may send while it handles a message: walk a copy of the list.
    const QList<Message> messages = packet.messages();
    for (const Message& message : messages)
        receiveMessage(message, packet.header());
}

void GlobalDispatcher::receiveMessage(const Message& message, const Header& header) const
{
    if (FamilyDispatcher* family = m_families.value(message.identifier().family()))
        family->receiveMessage(message, header);
}

void GlobalDispatcher::sendPacket(Packet& packet, int defaultHeaderId, const Header::OverrideFunc& overrideFunc)
{
    // The generated header replaces whatever header the packet had, so changes to it belong in
    // overrideFunc.
    Header header = m_headerGenerator->nextHeader(defaultHeaderId);
    if (!endpoints().isEmpty())
        header.setSource(endpoints().first());
    if (overrideFunc)
        overrideFunc(header);
    packet.setHeader(header);
    // The tracker takes over the output: its own sendPacket signal is what reaches packetOutput,
    // so emitting here too would send twice.
    if (m_tracker)
        m_tracker->addPacket(packet);
    else
        emit packetOutput(packet);
}

void GlobalDispatcher::sendMessage(const Message& message, int defaultHeaderId,
                                   const Header::OverrideFunc& overrideFunc)
{
    Packet packet;
    packet.addMessage(message);
    sendPacket(packet, defaultHeaderId, overrideFunc);
}

} // namespace kelnetqt
