/*
 * Turns a packet into a frame of stuffed bytes and takes such frames apart again, logging the
 * outcome as text lines. The receiving side is a state machine held in members, so a stream may be
 * split anywhere between calls. A stop byte hands the unescaped frame to a check of its checksum,
 * after which messages are cut out at the recorded separator offsets. The log can also listen to a
 * Wrapper, so both framers can be compared on the same input. Call finish() after the last bytes,
 * or what is still held goes unreported.
 */
#pragma once

// The framer as it was before it scanned blocks and read headers straight from
// bytes: a byte-table scan, every header and message through a data stream,
// one message slice per QByteArray::mid. Kept as the reference that the framer
// is measured and compared against; it follows the same rules, including that
// a frame holding only a header slices nothing.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QStringList>
#include <array>
#include <kelnetqt/Checksum.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/Wrapper.h>

namespace kelnettest {

// The binary form of a value written through a data stream of its own.
inline QByteArray streamed(const kelnetqt::Serializable& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    kelnetqt::Serializable::prepareStream(stream);
    value.toBinary(stream, nullptr);
    return bytes;
}

// What a framer reported, one line per event, comparable as a whole: the
// kind, the header's and messages' binary forms (through data streams), and
// the bytes that came with the event.
class FramerEvents
{
public:
    void packet(const kelnetqt::Packet& packet)
    {
        ++packets;
        add(QStringLiteral("packet"), &packet, {});
    }
    void corrupted(const kelnetqt::Packet& packet, const QByteArray& bytes)
    {
        add(QStringLiteral("corrupted"), &packet, bytes);
    }
    void lonely(const QByteArray& bytes) { add(QStringLiteral("lonely"), nullptr, bytes); }

    // Records everything a framer emits.
    void listen(kelnetqt::Wrapper& wrapper)
    {
        // The lambdas capture this, so the object must stay at its address and outlive the
        // wrapper's emissions.
        QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived,
                         [this](kelnetqt::Packet& p) { packet(p); });
        QObject::connect(&wrapper, &kelnetqt::Wrapper::corruptedPacketReceived,
                         [this](const kelnetqt::Packet& p, const QByteArray& bytes) { corrupted(p, bytes); });
        QObject::connect(&wrapper, &kelnetqt::Wrapper::lonelyBytesReceived,
                         [this](const QByteArray& bytes) { lonely(bytes); });
    }

    QStringList lines;
    // When set, events are only counted (for benchmarks).
    bool countOnly = false;
    int count = 0;
    int packets = 0;

private:
    void add(const QString& kind, const kelnetqt::Packet* packet, const QByteArray& bytes)
    {
        ++count;
        if (countOnly)
            return;
        // Stray bytes 0x41 0x42 give "lonely 4142"; a good packet's line ends in a space, since no
        // bytes come with it.
        QString line = kind;
        if (packet) {
            line += QStringLiteral(" [%1]").arg(QString::fromLatin1(streamed(packet->header()).toHex()));
            for (const kelnetqt::Message& message : packet->messages())
                line += QStringLiteral(" <%1>").arg(QString::fromLatin1(streamed(message).toHex()));
        }
        line += QStringLiteral(" %1").arg(QString::fromLatin1(bytes.toHex()));
        lines.append(line);
    }
};

// Between calls, m_frame holds the open frame without its escapes, and m_lonelyBytes is empty
// whenever a frame is open, because opening one reports them first.
class ReferenceFramer
{
public:
    using W = kelnetqt::Wrapper;

    explicit ReferenceFramer(FramerEvents& events)
        : m_events(events)
    {
    }

    // The frame of a packet, built through data streams.
    static QByteArray frame(const kelnetqt::Packet& packet)
    {
        QByteArray frame;
        frame.append(char(W::StartByte));
        kelnetqt::Checksum checksum;
        bufferize(streamed(packet.header()), frame, checksum);
        const QList<kelnetqt::Message>& messages = packet.messages();
        // Delimiters stand only between messages: the first message follows the header directly,
        // as the receiver finds its start from the header's size.
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (i > 0)
                frame.append(char(W::DelimiterByte));
            bufferize(streamed(messages.at(i)), frame, checksum);
        }
        // bufferize() needs a checksum to add to; this one only absorbs the trailer's own bytes
        // and is dropped.
        kelnetqt::Checksum trailer;
        bufferize(streamed(checksum), frame, trailer);
        frame.append(char(W::StopByte));
        return frame;
    }

    void bytesReceived(const QByteArray& bytes)
    {
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        while (p < end) {
            if (!m_inFrame) {
                // Outside a frame a delimiter is skipped without being saved, so the runs on
                // either side of it join into one stray report. A stop byte has no special meaning
                // here and is saved like other bytes.
                const char* run = p;
                while (p < end && quint8(*p) != W::StartByte && quint8(*p) != W::DelimiterByte)
                    ++p;
                saveLonelyBytes(run, int(p - run));
                if (p == end)
                    break;
                if (quint8(*p++) == W::StartByte) {
                    reportLonelyBytes();
                    openFrame();
                }
                continue;
            }
            // The flag is a member because the escape byte may end one call's data and its partner
            // begin the next.
            if (m_escape) {
                switch (quint8(*p++)) {
                // A raw start byte opens a new frame even in the middle of an escape, which lets
                // the reader resynchronise after a lost stop byte.
                case W::StartByte:
                    abandonFrame(true);
                    break;
                case W::StopByte:
                    m_escape = false;
                    m_inFrame = false;
                    packetCompleted();
                    break;
                case W::DelimiterByte:
                    appendSeparator();
                    break;
                case W::StuffStartByte:
                    appendEscaped(W::StartByte);
                    break;
                case W::StuffStopByte:
                    appendEscaped(W::StopByte);
                    break;
                case W::StuffDelimiterByte:
                    appendEscaped(W::DelimiterByte);
                    break;
                case W::StuffStuffByte:
                    appendEscaped(W::StuffByte);
                    break;
                default:
                    // The unknown escape code is already consumed, so neither it nor the escape
                    // byte appears in the reported bytes.
                    abandonFrame(false);
                    break;
                }
                continue;
            }
            const char* run = p;
            while (p < end && !isSpecial(quint8(*p)))
                ++p;
            appendToFrame(run, int(p - run));
            if (p == end)
                break;
            // The run may have overflowed and closed the frame. The special byte is not consumed
            // yet, so the next turn reads it as a byte outside a frame, where a start byte opens a
            // new one.
            if (!m_inFrame)
                continue;
            switch (quint8(*p++)) {
            case W::StartByte:
                abandonFrame(true);
                break;
            case W::StopByte:
                m_inFrame = false;
                packetCompleted();
                break;
            case W::DelimiterByte:
                appendSeparator();
                break;
            default:
                // Of the special bytes only the stuffing byte is left for this case.
                m_escape = true;
                break;
            }
        }
    }

    void finish()
    {
        // One branch is enough, since stray bytes and an open frame are never held together.
        if (m_inFrame)
            abandonFrame(false);
        else
            reportLonelyBytes();
    }

private:
    static bool isSpecial(quint8 byte)
    {
        return byte == W::StartByte || byte == W::StopByte || byte == W::DelimiterByte || byte == W::StuffByte;
    }

    static void bufferize(const QByteArray& bytes, QByteArray& output, kelnetqt::Checksum& checksum)
    {
        // The checksum covers the bytes before stuffing and leaves out delimiters, matching the
        // receiver, which sums the unescaped frame.
        checksum.add(bytes);
        for (char c : bytes) {
            switch (quint8(c)) {
            case W::StartByte:
                output.append(W::StuffStartArray);
                break;
            case W::StopByte:
                output.append(W::StuffStopArray);
                break;
            case W::DelimiterByte:
                output.append(W::StuffDelimiterArray);
                break;
            case W::StuffByte:
                output.append(W::StuffStuffArray);
                break;
            default:
                output.append(c);
                break;
            }
        }
    }

    void openFrame()
    {
        m_inFrame = true;
        m_escape = false;
        m_frame.clear();
        m_separators.clear();
    }

    void abandonFrame(bool reopen)
    {
        // Copied and cleared before the event goes out. Unlike reportLonelyBytes(), this reports
        // even an empty frame, so two start bytes in a row give a lonely event without bytes.
        const QByteArray abandoned = m_frame;
        m_separators.clear();
        m_frame.clear();
        m_inFrame = reopen;
        m_escape = false;
        m_events.lonely(abandoned);
    }

    void appendToFrame(const char* bytes, int count)
    {
        // Each separator uses up one byte of the limit too. With a limit of 100, 90 bytes and 4
        // separators leave room for 6: of a run of 10, 6 complete the abandoned 96 bytes and 4
        // become stray. Room is never negative, because appendSeparator() refuses to pass the
        // limit.
        const int room = W::MaxFrameBytes - int(m_frame.size()) - int(m_separators.size());
        if (count <= room) {
            m_frame.append(bytes, count);
            return;
        }
        m_frame.append(bytes, room);
        abandonFrame(false);
        saveLonelyBytes(bytes + room, count - room);
    }

    void appendEscaped(quint8 byte)
    {
        // Cleared first, as appendToFrame() leaves the flag alone when the byte fits.
        m_escape = false;
        const char original = char(byte);
        appendToFrame(&original, 1);
    }

    void appendSeparator()
    {
        if (int(m_frame.size()) + int(m_separators.size()) >= W::MaxFrameBytes) {
            abandonFrame(false);
            return;
        }
        m_separators.append(int(m_frame.size()));
    }

    void saveLonelyBytes(const char* bytes, int count)
    {
        // Stray bytes beyond MaxLonelyBytes are dropped, keeping the earliest ones until the next
        // report.
        const int kept = qMin(count, W::MaxLonelyBytes - int(m_lonelyBytes.size()));
        if (kept > 0)
            m_lonelyBytes.append(bytes, kept);
    }

    void reportLonelyBytes()
    {
        if (m_lonelyBytes.isEmpty())
            return;
        const QByteArray lonely = m_lonelyBytes;
        m_lonelyBytes.clear();
        m_events.lonely(lonely);
    }

    void packetCompleted()
    {
        QByteArray frame;
        // Swapping leaves both members empty for the next frame.
        frame.swap(m_frame);
        QList<int> separators;
        separators.swap(m_separators);

        // Too short to hold a checksum and any data, so it is reported before dataSize is
        // computed.
        if (frame.size() < 3) {
            m_events.corrupted(kelnetqt::Packet(), frame);
            return;
        }
        const int dataSize = int(frame.size()) - kelnetqt::Checksum::ChecksumSize;
        kelnetqt::Checksum received;
        received.fromBinary(frame.mid(dataSize));
        kelnetqt::Checksum checksum;
        checksum.add(frame.left(dataSize));
        // From here on the frame is without its checksum, also in the corrupted events below.
        frame.truncate(dataSize);
        if (checksum.checksumCalc() != received.checksumRead()) {
            m_events.corrupted(kelnetqt::Packet(), frame);
            return;
        }

        kelnetqt::Packet packet;
        QDataStream stream(frame);
        kelnetqt::Serializable::prepareStream(stream);
        bool ok = packet.editHeader().fromBinary(stream, nullptr);
        const int headerSize = packet.header().size();
        // A frame with nothing after the header skips this block, so separators in it are not
        // examined.
        if (dataSize > headerSize) {
            for (int position : separators) {
                // Offsets inside the header or the checksum condemn the frame, but slicing still
                // goes on so that the corrupted event can carry the messages found.
                if (position < headerSize || position > dataSize)
                    ok = false;
            }
            int begin = headerSize;
            // One more slice than separators, the last ending at dataSize. With a header of 12,
            // dataSize 30 and a separator at 20, the slices are 12 to 20 and 20 to 30.
            for (qsizetype i = 0; i <= separators.size(); ++i) {
                const int end = i < separators.size() ? separators.at(i) : dataSize;
                if (end < begin || end > dataSize) {
                    ok = false;
                    break;
                }
                // A slice too short for an identifier is left out of the packet, while later
                // slices are still read.
                if (end - begin < kelnetqt::Identifier::Size) {
                    ok = false;
                } else {
                    kelnetqt::Message message;
                    message.fromBinary(frame.mid(begin, end - begin));
                    packet.addMessage(message);
                }
                begin = end;
            }
        }
        if (!ok)
            m_events.corrupted(packet, frame);
        else
            m_events.packet(packet);
    }

    // Held by reference, so the log must outlive the framer.
    FramerEvents& m_events;
    bool m_inFrame = false;
    bool m_escape = false;
    QByteArray m_frame;
    // Offsets into m_frame where delimiters stood, in rising order with repeats possible; the
    // delimiters themselves are not stored.
    QList<int> m_separators;
    QByteArray m_lonelyBytes;
};

} // namespace kelnettest
