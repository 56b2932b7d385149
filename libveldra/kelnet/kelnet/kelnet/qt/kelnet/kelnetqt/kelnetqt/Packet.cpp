#include <kelnetqt/Packet.h>

#include <atomic>

namespace kelnetqt {

namespace {
// Packets are also built on worker threads: the counter must hand out each id
// once, whatever thread asks.
std::atomic<quint64> nextPacketId{0};

const int packetMetaType = qRegisterMetaType<Packet>("kelnetqt::Packet");
} // namespace

Packet::Packet()
    : m_data(new Data, QAdoptSharedDataTag())
{
    m_data->id = nextPacketId.fetch_add(1, std::memory_order_relaxed);
}

Packet::Packet(const Header& header, const QList<Message>& messages)
    : Packet()
{
    m_data->header = header;
    m_data->messages = messages;
}

Packet::~Packet() = default;

int Packet::size() const
{
    int bytes = m_data->header.size();
    for (const Message& message : m_data->messages)
        bytes += message.size();
    return bytes;
}

bool Packet::operator==(const Packet& other) const
{
    return m_data == other.m_data
        || (m_data->header == other.m_data->header && m_data->messages == other.m_data->messages);
}

} // namespace kelnetqt
