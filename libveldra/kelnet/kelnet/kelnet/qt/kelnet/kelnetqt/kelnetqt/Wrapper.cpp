#include <kelnetqt/Wrapper.h>

#include <QDebug>
#include <QVarLengthArray>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelnetqt {

const QByteArray Wrapper::StuffStartArray = QByteArray::fromHex("a5ab");
const QByteArray Wrapper::StuffStopArray = QByteArray::fromHex("a5ac");
const QByteArray Wrapper::StuffDelimiterArray = QByteArray::fromHex("a5ad");
const QByteArray Wrapper::StuffStuffArray = QByteArray::fromHex("a5af");

namespace {

// A format byte and the two CRC bytes.
constexpr int MinimumFrameSize = 3;

// A set of up to four bytes to look for, as a table for single bytes and as
// the bytes themselves for a block at a time.
struct ByteSet
{
    std::array<quint8, 4> bytes;
    std::array<bool, 256> table;
};

constexpr ByteSet makeSet(quint8 a, quint8 b, quint8 c, quint8 d)
{
    ByteSet set{{a, b, c, d}, {}};
    set.table[a] = set.table[b] = set.table[c] = set.table[d] = true;
    return set;
}

// The bytes that cannot appear raw inside a frame's data.
constexpr ByteSet Special =
    makeSet(Wrapper::StartByte, Wrapper::StopByte, Wrapper::DelimiterByte, Wrapper::StuffByte);
// The bytes that mean something outside a frame.
constexpr ByteSet StartOrSeparator =
    makeSet(Wrapper::StartByte, Wrapper::DelimiterByte, Wrapper::StartByte, Wrapper::DelimiterByte);

#if defined(__SSE2__)
// The bits of the bytes of a block of sixteen that are in the set.
inline int blockHits(__m128i block, const ByteSet& set)
{
    const __m128i a = _mm_set1_epi8(char(set.bytes[0]));
    const __m128i b = _mm_set1_epi8(char(set.bytes[1]));
    const __m128i c = _mm_set1_epi8(char(set.bytes[2]));
    const __m128i d = _mm_set1_epi8(char(set.bytes[3]));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b)),
                                          _mm_or_si128(_mm_cmpeq_epi8(block, c), _mm_cmpeq_epi8(block, d))));
}
#endif

// The first byte of [p, end) that is in the set, or end.
inline const char* findAny(const char* p, const char* end, const ByteSet& set)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const int hits = blockHits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), set);
        if (hits != 0)
            return p + __builtin_ctz(unsigned(hits));
        p += 16;
    }
#endif
    while (p < end && !set.table[quint8(*p)])
        ++p;
    return p;
}

// Copies the bytes of [p, end) up to the first special byte to out, which has
// room for end - p bytes, and returns that byte, or end. Blocks of sixteen are
// stored whole: what follows the copied run in out is not kept.
inline const char* copyPlain(const char* p, const char* end, char* out)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        const int hits = blockHits(block, Special);
        if (hits != 0)
            return p + __builtin_ctz(unsigned(hits));
        p += 16;
        out += 16;
    }
#endif
    while (p < end && !Special.table[quint8(*p)])
        *out++ = *p++;
    return p;
}

// The stand-in byte that follows the stuff byte for a special byte.
constexpr quint8 stuffed(quint8 byte)
{
    switch (byte) {
    case Wrapper::StartByte:
        return Wrapper::StuffStartByte;
    case Wrapper::StopByte:
        return Wrapper::StuffStopByte;
    case Wrapper::DelimiterByte:
        return Wrapper::StuffDelimiterByte;
    default:
        return Wrapper::StuffStuffByte;
    }
}

// The first and last byte (exclusive) of a message in a frame's data.
struct Bounds
{
    int begin;
    int end;
};
using MessageBounds = QVarLengthArray<Bounds, 4>;

// A packet shares its frame's buffer unless the buffer is more than this
// many times the frame plus these bytes.
constexpr qsizetype SharedFrameSlack = 4;
constexpr qsizetype SharedFrameSlackBytes = 1024;
// The frame buffer grows by at least this much at a time.
constexpr qsizetype MinFrameGrowth = 256;

// Gives the packet its messages as views into the frame's bytes.
void shareFrame(Packet& packet, QByteArray& frame, const MessageBounds& messages)
{
    if (messages.isEmpty())
        return;

    // Every content gets a zero byte after it, as the bytes of any QByteArray
    // have: message i moves i bytes to the right, the last one first, into the
    // room of the trailer and beyond.
    const qsizetype count = messages.size();
    const qsizetype laidOut = messages.last().end + count;
    frame.resize(laidOut);
    char* data = frame.data();
    for (qsizetype i = count - 1; i >= 0; --i) {
        const Bounds& message = messages.at(i);
        if (i > 0)
            std::memmove(data + message.begin + i, data + message.begin, size_t(message.end - message.begin));
        data[message.end + i] = '\0';
    }

    // The messages refer into one block. A buffer much larger than the frame
    // (it held a long frame before) stays with the framer: the packet takes a
    // block of its own size instead, so a packet that is kept never holds on
    // to a long frame's memory.
    QByteArray copy;
    if (frame.capacity() > SharedFrameSlack * laidOut + SharedFrameSlackBytes)
        copy = QByteArray(frame.constData(), laidOut);
    QByteArray::DataPointer& shared = copy.isNull() ? frame.data_ptr() : copy.data_ptr();
    char* const base = shared.data();
    for (qsizetype i = 0; i < count; ++i) {
        const Bounds& message = messages.at(i);
        char* const at = base + message.begin + i;
        // A view into the block that holds a reference to it, as a copy of
        // the block does: the block lives as long as any of its views.
        shared.d_ptr()->ref();
        packet.addMessage(Message(Identifier(quint8(at[0]), quint8(at[1])),
                                  QByteArray(QByteArray::DataPointer(shared.d_ptr(), at + Identifier::Size,
                                                                     message.end - message.begin - Identifier::Size))));
    }
}

} // namespace

Wrapper::Wrapper(QObject* parent)
    : QObject(parent)
{
}

void Wrapper::setBufferSize(int size)
{
    m_frame.reserve(size);
}

char* Wrapper::escape(const char* bytes, qsizetype size, char* out)
{
    const char* p = bytes;
    const char* const end = bytes + size;
    while (p < end) {
        const char* special = findAny(p, end, Special);
        std::memcpy(out, p, size_t(special - p));
        out += special - p;
        if (special == end)
            break;
        *out++ = char(StuffByte);
        *out++ = char(stuffed(quint8(*special)));
        p = special + 1;
    }
    return out;
}

void Wrapper::bufferize(const QByteArray& bytes, QByteArray& output, Checksum& checksum)
{
    checksum.add(bytes);
    const qsizetype before = output.size();
    output.resize(before + 2 * bytes.size());
    char* end = escape(bytes.constData(), bytes.size(), output.data() + before);
    output.truncate(end - output.constData());
}

void Wrapper::sendPacket(const Packet& packet)
{
    char header[Header::MaxSize];
    const int headerSize = packet.header().writeBytes(header);
    const QList<Message>& messages = packet.messages();

    // Start, the data escaped (each byte at most twice), the separators, the
    // escaped trailer and stop: one allocation for the frame.
    qsizetype data = headerSize;
    for (const Message& message : messages)
        data += message.size();
    QByteArray frame(2 + 2 * (data + Checksum::ChecksumSize) + messages.size(), Qt::Uninitialized);
    char* out = frame.data();
    *out++ = char(StartByte);

    Checksum checksum;
    checksum.add(header, headerSize);
    out = escape(header, headerSize, out);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i > 0)
            *out++ = char(DelimiterByte);
        const Message& message = messages.at(i);
        const char identifier[Identifier::Size] = {char(message.identifier().family()),
                                                   char(message.identifier().message())};
        checksum.add(identifier, Identifier::Size);
        out = escape(identifier, Identifier::Size, out);
        const QByteArray& content = message.content();
        checksum.add(content.constData(), content.size());
        out = escape(content.constData(), content.size(), out);
    }
    // The trailer is escaped like the data, but is not part of the CRC.
    const quint16 crc = checksum.checksumCalc();
    const char trailer[Checksum::ChecksumSize] = {char(crc & 0xFF), char(crc >> 8)};
    out = escape(trailer, Checksum::ChecksumSize, out);
    *out++ = char(StopByte);
    frame.truncate(out - frame.constData());
    emit sendBytes(frame);
}

void Wrapper::bytesReceived(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (!m_inFrame) {
            // Outside any frame: everything up to the next start byte is stray,
            // except separators, which mean nothing here.
            const char* run = p;
            p = findAny(p, end, StartOrSeparator);
            saveLonelyBytes(run, int(p - run));
            if (p == end)
                break;
            if (quint8(*p++) == StartByte) {
                reportLonelyBytes();
                openFrame();
            }
            continue;
        }

        if (m_escape) {
            const quint8 byte = quint8(*p++);
            switch (byte) {
            case StartByte:
                abandonFrame(true);
                break;
            case StopByte:
                m_escape = false;
                m_inFrame = false;
                packetCompleted();
                break;
            case DelimiterByte:
                appendSeparator(); // still escaped
                break;
            case StuffStartByte:
                appendEscaped(StartByte);
                break;
            case StuffStopByte:
                appendEscaped(StopByte);
                break;
            case StuffDelimiterByte:
                appendEscaped(DelimiterByte);
                break;
            case StuffStuffByte:
                appendEscaped(StuffByte);
                break;
            default:
                // A broken escape: the bytes up to the next start byte are stray.
                abandonFrame(false);
                break;
            }
            continue;
        }

        // Inside a frame: take the run of plain bytes at once.
        p = takeRun(p, end);
        if (p == end)
            break;
        if (!m_inFrame) {
            // The frame grew past its cap and was abandoned.
            continue;
        }
        switch (quint8(*p++)) {
        case StartByte:
            abandonFrame(true);
            break;
        case StopByte:
            m_inFrame = false;
            packetCompleted();
            break;
        case DelimiterByte:
            appendSeparator();
            break;
        default: // StuffByte
            m_escape = true;
            break;
        }
    }
}

void Wrapper::finish()
{
    if (m_inFrame)
        abandonFrame(false);
    else
        reportLonelyBytes();
}

void Wrapper::openFrame()
{
    m_inFrame = true;
    m_escape = false;
    if (!m_frame.isEmpty())
        m_frame.resize(0);
    m_separators.clear(); // keeps the capacity of a list of our own
}

void Wrapper::abandonFrame(bool reopen)
{
    const QByteArray abandoned(m_frame.constData(), m_frame.size());
    m_separators.resize(0);
    m_frame.resize(0);
    m_inFrame = reopen;
    m_escape = false;
    emit lonelyBytesReceived(abandoned);
}

const char* Wrapper::takeRun(const char* p, const char* end)
{
    for (;;) {
        const qsizetype size = m_frame.size();
        const qsizetype capped = MaxFrameBytes - size - m_separators.size();
        const qsizetype wanted = qMin(end - p, capped);
        if (m_frame.capacity() - size < qMin(wanted, MinFrameGrowth)) {
            m_frame.reserve(qMin(qMax(2 * m_frame.capacity(), size + MinFrameGrowth), qsizetype(MaxFrameBytes)));
        }
        const qsizetype take = qMin(wanted, m_frame.capacity() - size);
        const char* const limit = p + take;
        const char* const stop = copyPlain(p, limit, m_frame.data() + size);
        m_frame.resize(size + (stop - p));
        p = stop;
        if (p < limit || p == end)
            return p; // a special byte, or the end of the bytes
        if (take == capped) {
            // At the cap: the rest of the run abandons the frame.
            const char* run = p;
            p = findAny(p, end, Special);
            appendToFrame(run, int(p - run));
            return p;
        }
        // The buffer is full: it grows, and the run goes on.
    }
}

void Wrapper::appendToFrame(const char* bytes, int count)
{
    const int room = MaxFrameBytes - int(m_frame.size()) - int(m_separators.size());
    if (count <= room) {
        m_frame.append(bytes, count);
        return;
    }
    // Past the cap: give up the frame; what follows is stray until a start byte.
    m_frame.append(bytes, room);
    abandonFrame(false);
    saveLonelyBytes(bytes + room, count - room);
}

void Wrapper::appendEscaped(quint8 byte)
{
    m_escape = false;
    const char original = char(byte);
    appendToFrame(&original, 1);
}

void Wrapper::appendSeparator()
{
    if (int(m_frame.size()) + int(m_separators.size()) >= MaxFrameBytes) {
        abandonFrame(false);
        return;
    }
    m_separators.append(int(m_frame.size()));
}

void Wrapper::saveLonelyByteForDebug(quint8 byte)
{
    if (m_lonelyBytes.size() < MaxLonelyBytes)
        m_lonelyBytes.append(char(byte));
}

void Wrapper::saveLonelyBytes(const char* bytes, int count)
{
    const int kept = qMin(count, MaxLonelyBytes - int(m_lonelyBytes.size()));
    if (kept > 0)
        m_lonelyBytes.append(bytes, kept);
}

void Wrapper::reportLonelyBytes()
{
    if (m_lonelyBytes.isEmpty())
        return;
    const QByteArray lonely = m_lonelyBytes;
    m_lonelyBytes.resize(0);
    emit lonelyBytesReceived(lonely);
}

void Wrapper::packetCompleted()
{
    // Take the frame out first: a receiver of the signals may feed more bytes.
    QByteArray frame;
    frame.swap(m_frame);
    QList<int> separators;
    separators.swap(m_separators);

    decode(frame, separators);

    // Give the buffers back for the next frame unless a receiver kept them or
    // the next frame has begun.
    if (m_frame.capacity() == 0 && frame.isDetached()) {
        frame.resize(0);
        m_frame.swap(frame);
    }
    if (m_separators.capacity() == 0 && separators.isDetached()) {
        separators.resize(0);
        m_separators.swap(separators);
    }
}

void Wrapper::decode(QByteArray& frame, const QList<int>& separators)
{
    if (frame.size() < MinimumFrameSize) {
        qWarning("Packet does not reach minimum size");
        emit corruptedPacketReceived(Packet(), frame);
        return;
    }

    const int dataSize = int(frame.size()) - Checksum::ChecksumSize;
    const char* data = frame.constData();
    const quint16 received = quint16(quint8(data[dataSize]) | (quint8(data[dataSize + 1]) << 8));
    Checksum checksum;
    checksum.add(data, dataSize);
    frame.truncate(dataSize);
    if (checksum.checksumCalc() != received) {
        qDebug("Checksum failed");
        emit corruptedPacketReceived(Packet(), frame);
        return;
    }

    Packet packet;
    bool ok = packet.editHeader().readBytes(data, dataSize);
    const int headerSize = packet.header().size();

    // A frame that holds only a header is a packet without messages: nothing
    // is sliced, so its separators mean nothing.
    MessageBounds messages;
    if (dataSize > headerSize) {
        // Separators are outside the CRC: a position inside the header, beyond
        // the data or out of order is damage, never a slice.
        for (int position : separators) {
            if (position < headerSize || position > dataSize)
                ok = false;
        }
        int begin = headerSize;
        for (qsizetype i = 0; i <= separators.size(); ++i) {
            const int end = i < separators.size() ? separators.at(i) : dataSize;
            if (end < begin || end > dataSize) {
                ok = false;
                break;
            }
            if (end - begin < Identifier::Size)
                ok = false; // an empty or one-byte message
            else
                messages.append({begin, end});
            begin = end;
        }
    }

    if (!ok) {
        // The frame goes out with the report as it is: the messages that were
        // sliced take copies of their bytes.
        for (const Bounds& message : messages) {
            packet.addMessage(Message(Identifier(quint8(data[message.begin]), quint8(data[message.begin + 1])),
                                      QByteArray(data + message.begin + Identifier::Size,
                                                 message.end - message.begin - Identifier::Size)));
        }
        qDebug("Header error");
        emit corruptedPacketReceived(packet, frame);
        return;
    }
    shareFrame(packet, frame, messages);
    emit packetReceived(packet);
}

} // namespace kelnetqt
