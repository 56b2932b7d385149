/*
 * Splits a log's bytes into packets, keeps the definition texts and emits the other packets. Bytes
 * enter through feed(), and the framer's signals lead to onPacket() or to a counter. finish() has
 * to follow the last bytes, or a frame still open is not counted as stray. ReadingStack puts a
 * router and the family registry behind the feed.
 */
#include "LogFeed.h"

#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/Packet.h>

namespace syntheticlog {

namespace {
const kelnetqt::Identifier DefinitionIdentifier(0xFF, 0xFF);
}

LogFeed::LogFeed(QObject* parent)
    : kelnetqt::Interface(parent)
{
    connect(&m_wrapper, &kelnetqt::Wrapper::packetReceived, this, [this](kelnetqt::Packet& packet) { onPacket(packet); });
    connect(&m_wrapper, &kelnetqt::Wrapper::corruptedPacketReceived, this, [this] { ++m_corrupted; });
    connect(&m_wrapper, &kelnetqt::Wrapper::lonelyBytesReceived, this,
            [this](const QByteArray& bytes) { m_stray += bytes.size(); });
}

void LogFeed::feed(const QByteArray& bytes)
{
    m_wrapper.bytesReceived(bytes);
}

void LogFeed::finish()
{
    m_wrapper.finish();
}

void LogFeed::packetInput(const kelnetqt::Packet&)
{
}

void LogFeed::onPacket(kelnetqt::Packet& packet)
{
    const QList<kelnetqt::Message>& messages = packet.messages();
    // The first message decides for the whole packet: one that starts with a definition is neither
    // counted nor emitted.
    if (!messages.isEmpty() && messages.constFirst().identifier() == DefinitionIdentifier) {
        for (const kelnetqt::Message& message : messages)
            if (message.identifier() == DefinitionIdentifier)
                m_definitions.append(QString::fromUtf8(message.content()));
        return;
    }
    ++m_packets;
    emit packetOutput(packet);
}

ReadingStack::ReadingStack(const std::function<void(const kelnetqt::Packet&)>& tap)
{
    // Qt calls slots in the order they were connected, so the tap is connected before the router
    // gets the feed.
    if (tap)
        QObject::connect(&feed, &kelnetqt::Interface::packetOutput, &feed, tap);
    router.addInterface(FeedEndpoint, &feed);
    router.addInterface(AppEndpoint, &registry);
    router.setDefaultInterface(&registry);
}

} // namespace syntheticlog
