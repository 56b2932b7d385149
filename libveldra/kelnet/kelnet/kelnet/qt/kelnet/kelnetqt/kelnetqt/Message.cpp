/*
 * Implements a message as a handle to one shared block, which holds its identifier, content and
 * watcher. Because the watcher is made inside that block, handles copied before its first use
 * still get the same one.
 */
#include <kelnetqt/Message.h>

#include <QDataStream>
#include <QIODevice>

namespace kelnetqt {

Message::Message()
    : m_data(new Data, QAdoptSharedDataTag())
{
}

Message::Message(const Identifier& identifier, const QByteArray& content)
    : Message()
{
    m_data->identifier = identifier;
    m_data->content = content;
}

Message::Message(const Identifier& identifier, QByteArray&& content)
    : Message()
{
    m_data->identifier = identifier;
    m_data->content = std::move(content);
}

MessageWatcher::Ptr Message::watcher() const
{
    Data& data = *m_data;
    // One thread makes the watcher while others wait, so all of them return the same pointer.
    std::call_once(data.watcherMade, [&data] { data.watcher.reset(new MessageWatcher); });
    return data.watcher;
}

bool Message::operator==(const Message& other) const
{
    // Handles to the same block are equal without comparing any bytes.
    return m_data == other.m_data
        || (m_data->identifier == other.m_data->identifier && m_data->content == other.m_data->content);
}

void Message::toBinary(QDataStream& stream, const SerializationVersion* versions) const
{
    m_data->identifier.toBinary(stream, versions);
    stream.writeRawData(m_data->content.constData(), int(m_data->content.size()));
}

bool Message::fromBinary(QDataStream& stream, const SerializationVersion* versions)
{
    m_data->identifier.fromBinary(stream, versions);
    QByteArray content;
    // If the check fails or the stream has no device, the old content is replaced with an empty
    // array, not kept.
    if (check(stream) && stream.device())
        content = stream.device()->readAll();
    m_data->content = content;
    return check(stream);
}

QString Message::toString() const
{
    return QStringLiteral("Message: %1, %2")
        .arg(m_data->identifier.toString(), QString::fromLatin1(m_data->content.toHex(':')));
}

} // namespace kelnetqt
