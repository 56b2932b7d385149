#include <kelnetqt/Wrapper.h>

#include <QDebug>
#include <array>

namespace kelnetqt {

const QByteArray Wrapper::StuffStartArray = QByteArray::fromHex("a5ab");
const QByteArray Wrapper::StuffStopArray = QByteArray::fromHex("a5ac");
const QByteArray Wrapper::StuffDelimiterArray = QByteArray::fromHex("a5ad");
const QByteArray Wrapper::StuffStuffArray = QByteArray::fromHex("a5af");

namespace {

// A format byte and the two CRC bytes.
constexpr int MinimumFrameSize = 3;

// The bytes that cannot appear raw inside a frame's data.
constexpr std::array<bool, 256> specialBytes()
{
    std::array<bool, 256> table{};
    table[Wrapper::StartByte] = true;
    table[Wrapper::StopByte] = true;
    table[Wrapper::DelimiterByte] = true;
    table[Wrapper::StuffByte] = true;
    return table;
}
constexpr std::array<bool, 256> IsSpecial = specialBytes();

} // namespace

Wrapper::Wrapper(QObject* parent)
    : QObject(parent)
{
}

void Wrapper::setBufferSize(int size)
{
    m_frame.reserve(size);
}

void Wrapper::bufferize(const QByteArray& bytes, QByteArray& output, Checksum& checksum)
{
    checksum.add(bytes);
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const quint8 byte = quint8(data[i]);
        if (!IsSpecial[byte])
            continue;
        output.append(data + run, i - run);
        run = i + 1;
        switch (byte) {
        case StartByte:
            output.append(StuffStartArray);
            break;
        case StopByte:
            output.append(StuffStopArray);
            break;
        case DelimiterByte:
            output.append(StuffDelimiterArray);
            break;
        default:
            output.append(StuffStuffArray);
            break;
        }
    }
    output.append(data + run, size - run);
}

void Wrapper::sendPacket(const Packet& packet)
{
    QByteArray frame;
    frame.reserve(2 * packet.size() + 8);
    frame.append(char(StartByte));
    Checksum checksum;
    bufferize(packet.header().toBinary(nullptr), frame, checksum);
    const QList<Message>& messages = packet.messages();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i > 0)
            frame.append(char(DelimiterByte));
        bufferize(messages.at(i).toBinary(nullptr), frame, checksum);
    }
    // The trailer is escaped like the data, but is not part of the CRC.
    Checksum trailer;
    bufferize(checksum.toBinary(nullptr), frame, trailer);
    frame.append(char(StopByte));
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
            while (p < end && quint8(*p) != StartByte && quint8(*p) != DelimiterByte)
                ++p;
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
        const char* run = p;
        while (p < end && !IsSpecial[quint8(*p)])
            ++p;
        appendToFrame(run, int(p - run));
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
    m_frame.resize(0);
    m_separators.resize(0);
}

void Wrapper::abandonFrame(bool reopen)
{
    const QByteArray abandoned = m_frame;
    m_separators.resize(0);
    m_frame.resize(0);
    m_inFrame = reopen;
    m_escape = false;
    emit lonelyBytesReceived(abandoned);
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

    // Give the buffer back for the next frame unless a receiver kept it.
    if (m_frame.capacity() == 0 && frame.isDetached()) {
        frame.resize(0);
        m_frame.swap(frame);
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
    const quint16 received = quint16(quint8(frame.at(dataSize)) | (quint8(frame.at(dataSize + 1)) << 8));
    Checksum checksum;
    checksum.add(QByteArray::fromRawData(frame.constData(), dataSize));
    frame.truncate(dataSize);
    if (checksum.checksumCalc() != received) {
        qDebug("Checksum failed");
        emit corruptedPacketReceived(Packet(), frame);
        return;
    }

    Packet packet;
    bool ok = packet.editHeader().fromBinary(frame, nullptr);
    const int headerSize = packet.header().size();

    // Separators are outside the CRC: a position inside the header, beyond
    // the data or out of order is damage, never a slice.
    for (int position : separators) {
        if (position < headerSize || position > dataSize)
            ok = false;
    }

    if (dataSize > headerSize) {
        int begin = headerSize;
        for (qsizetype i = 0; i <= separators.size(); ++i) {
            const int end = i < separators.size() ? separators.at(i) : dataSize;
            if (end < begin || end > dataSize) {
                ok = false;
                break;
            }
            if (end - begin < Identifier::Size) {
                ok = false; // an empty or one-byte message
            } else {
                const Identifier identifier(quint8(frame.at(begin)), quint8(frame.at(begin + 1)));
                packet.addMessage(Message(identifier, frame.mid(begin + Identifier::Size, end - begin - Identifier::Size)));
            }
            begin = end;
        }
    }

    if (!ok) {
        qDebug("Header error");
        emit corruptedPacketReceived(packet, frame);
        return;
    }
    emit packetReceived(packet);
}

} // namespace kelnetqt
