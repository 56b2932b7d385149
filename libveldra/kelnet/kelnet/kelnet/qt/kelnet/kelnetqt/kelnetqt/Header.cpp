/*
 * Reads, writes, compares and prints packet headers according to the bits of one format byte. The
 * setters store a part and set or clear its bit; sizing, comparing, writing and reading then test
 * those bits. The stream and byte forms are separate implementations of one wire order, so a
 * change to a part has to be made in both, and in size.
 */
#include <kelnetqt/Header.h>

#include <kelnetqt/ByteCursor_p.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>

namespace kelnetqt {

namespace {
// Registers the type name during static initialization, so queued signals can carry a Header.
const int headerMetaType = qRegisterMetaType<Header>("kelnetqt::Header");
} // namespace

// Other bits stay as they are: clearing 0x08 in 0x4A leaves 0x42.
void Header::setFormat(quint8 mask, bool enable)
{
    if (enable)
        m_format |= mask;
    else
        m_format &= quint8(~mask);
}

void Header::setTimestamp(const Timestamp& timestamp, bool enable)
{
    m_timestamp = timestamp;
    setFormat(TimestampBit, enable);
}

void Header::setRouting(const Routing& routing, bool enable)
{
    m_routing = routing;
    setFormat(RoutingBit, enable);
}

void Header::setPriority(Priority priority, bool enable)
{
    m_priority = priority;
    setFormat(PriorityBit, enable);
}

void Header::setSequence(quint16 sequence, bool enable)
{
    m_sequence = sequence;
    setFormat(SequenceBit, enable);
}

void Header::setAck(const Ack& ack, bool enable)
{
    m_ack = ack;
    setFormat(AckBit, enable);
}

void Header::setEncryption(bool enable)
{
    setFormat(EncryptionBit, enable);
}

void Header::setAck(const Header& request)
{
    // Takes the stored values even if the request's bits are clear; reply checks for a sequence
    // first.
    setAck(Ack(request.sequence(), request.routing().source()));
}

// Endpoint 9 answering a request with routing source 5 and sequence 7 gets routing from 9 to 5 and
// acknowledgement (7, 5). If the request has no routing or no sequence, that part of this header
// stays as it was.
void Header::reply(const Header& request, quint8 source)
{
    // The router sends the answer back over the link the request came from.
    addDestination(request.source());
    setSource(source);
    if (request.hasRouting())
        setRouting(Routing(source, request.routing().source()));
    if (request.hasSequence())
        setAck(request);
}

// Must agree with what the writers produce: sequence and acknowledgement alone give 1 + 2 + 3 = 6
// bytes.
int Header::size() const
{
    int bytes = FormatSize;
    if (hasTimestamp())
        bytes += m_timestamp.size();
    if (hasRouting())
        bytes += m_routing.size();
    if (hasPriority())
        bytes += 1;
    if (hasSequence())
        bytes += 2;
    if (hasAck())
        bytes += m_ack.size();
    return bytes;
}

bool Header::operator==(const Header& other) const
{
    // Testing this header's bits is enough, since the formats have already been found equal.
    return m_format == other.m_format && (!hasTimestamp() || m_timestamp == other.m_timestamp)
        && (!hasRouting() || m_routing == other.m_routing) && (!hasPriority() || m_priority == other.m_priority)
        && (!hasSequence() || m_sequence == other.m_sequence) && (!hasAck() || m_ack == other.m_ack);
}

void Header::toBinary(QDataStream& stream, const SerializationVersion* versions) const
{
    stream << m_format;
    if (hasTimestamp())
        m_timestamp.toBinary(stream, versions);
    if (hasRouting())
        m_routing.toBinary(stream, versions);
    if (hasPriority())
        stream << quint8(m_priority);
    if (hasSequence())
        stream << m_sequence;
    if (hasAck())
        m_ack.toBinary(stream, versions);
}

bool Header::fromBinary(QDataStream& stream, const SerializationVersion* versions)
{
    stream >> m_format;
    bool ok = true;
    if (hasTimestamp())
        ok = m_timestamp.fromBinary(stream, versions) && ok;
    if (hasRouting() && ok)
        ok = m_routing.fromBinary(stream, versions);
    // Priority and sequence are read even after a failure, and an exhausted stream gives zero for
    // them. A skipped routing block or acknowledgement keeps its earlier value.
    if (hasPriority()) {
        quint8 priority = 0;
        stream >> priority;
        m_priority = Priority(priority);
    }
    if (hasSequence())
        stream >> m_sequence;
    // The acknowledgement is read only when everything before it was there.
    ok = check(stream) && ok;
    if (hasAck() && ok)
        ok = m_ack.fromBinary(stream, versions);
    return ok && check(stream);
}

QByteArray Header::toBinary(const SerializationVersion*) const
{
    // QByteArray copies the written bytes, so the local buffer may go out of scope.
    char bytes[MaxSize];
    return QByteArray(bytes, writeBytes(bytes));
}

bool Header::fromBinary(const QByteArray& data, const SerializationVersion*)
{
    return readBytes(data.constData(), data.size());
}

int Header::writeBytes(char* bytes) const
{
    // ByteWriter checks no bounds; the caller's buffer has to be large enough.
    ByteWriter out(bytes);
    out.byte(m_format);
    if (hasTimestamp())
        m_timestamp.writeTo(out);
    if (hasRouting())
        m_routing.writeTo(out);
    if (hasPriority())
        out.byte(quint8(m_priority));
    if (hasSequence())
        out.word(m_sequence);
    if (hasAck())
        m_ack.writeTo(out);
    return out.written();
}

// Bytes 08 34 12 give sequence 0x1234 and true; 08 34 alone gives sequence 0 and false. Empty data
// reads as format 0 and returns false. Bytes after the header are ignored.
bool Header::readBytes(const char* data, qsizetype size)
{
    ByteReader in(data, size);
    m_format = in.byte();
    if (hasTimestamp())
        m_timestamp.readFrom(in);
    if (hasRouting() && in.ok())
        m_routing.readFrom(in);
    if (hasPriority())
        m_priority = Priority(in.byte());
    if (hasSequence())
        m_sequence = in.word();
    // The acknowledgement is read only when everything before it was there.
    if (hasAck() && in.ok())
        m_ack.readFrom(in);
    return in.ok();
}

QString Header::toString() const
{
    QString routing;
    if (hasRouting()) {
        routing = QString::number(m_routing.source());
        for (quint8 destination : m_routing.destinations())
            routing += QStringLiteral(",%1").arg(uint(destination));
        routing = QStringLiteral("R(%1)").arg(routing);
    }
    // Absent parts become empty text: priority High, sequence 7 and an acknowledgement of 6 print
    // as "Header: P(2)S(7)A6".
    return QStringLiteral("Header: %1%2%3%4%5%6")
        .arg(hasTimestamp() ? QStringLiteral("T(%1)").arg(m_timestamp.microSeconds()) : QString(),
            routing,
            hasPriority() ? QStringLiteral("P(%1)").arg(uint(m_priority)) : QString(),
            hasSequence() ? QStringLiteral("S(%1)").arg(uint(m_sequence)) : QString(),
            hasEncryption() ? QStringLiteral("E") : QString(),
            hasAck() ? QStringLiteral("A%1").arg(uint(m_ack.originalSequence())) : QString());
}

QString Header::toString(Priority priority)
{
    // The readers store any priority byte unchecked, so values above 3 can arrive here and fall
    // through to the warning.
    switch (priority) {
    case Low:
        return QCoreApplication::translate("kelnetqt::Header", "Low");
    case Medium:
        return QCoreApplication::translate("kelnetqt::Header", "Medium");
    case High:
        return QCoreApplication::translate("kelnetqt::Header", "High");
    case Urgent:
        return QCoreApplication::translate("kelnetqt::Header", "Urgent");
    }
    qWarning() << "Unknown priority:" << uint(priority);
    return QString();
}

} // namespace kelnetqt
