// The framer against the reference framer kept in the test support: random
// streams of frames, noise, flipped bytes, truncations, bad escapes and stray
// separators, fed whole and in random pieces, give the same events in the
// same order; and every packet is framed to the same bytes.

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>

#include "ReferenceFramer.h"

using namespace kelnetqt;
using kelnettest::FramerEvents;
using kelnettest::ReferenceFramer;

namespace {

// Bytes that are often special, so that escapes and separators are common.
quint8 randomByte(QRandomGenerator& random)
{
    static constexpr quint8 specials[] = {0xAA, 0x55, 0xF0, 0xA5, 0xAB, 0xAC, 0xAD, 0xAF};
    if (random.bounded(4) == 0)
        return specials[random.bounded(int(sizeof(specials)))];
    return quint8(random.bounded(256));
}

QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(randomByte(random)));
    return bytes;
}

Header randomHeader(QRandomGenerator& random)
{
    Header header;
    if (random.bounded(2))
        header.setTimestamp(Timestamp(random.generate64()));
    if (random.bounded(3) == 0) {
        QList<quint8> destinations;
        for (int i = random.bounded(17); i > 0; --i)
            destinations.append(randomByte(random));
        Routing routing(randomByte(random), destinations);
        routing.setHops(quint8(random.bounded(8)));
        header.setRouting(routing);
    }
    if (random.bounded(2))
        header.setPriority(Header::Priority(random.bounded(4)));
    if (random.bounded(2))
        header.setSequence(quint16(random.bounded(65536)));
    if (random.bounded(3) == 0)
        header.setAck(Ack(quint16(random.bounded(65536)), randomByte(random)));
    if (random.bounded(5) == 0)
        header.setEncryption(true);
    return header;
}

Packet randomPacket(QRandomGenerator& random, int maxMessages)
{
    QList<Message> messages;
    for (int i = random.bounded(maxMessages + 1); i > 0; --i) {
        messages.append(Message(Identifier(randomByte(random), randomByte(random)),
                                randomBytes(random, random.bounded(2) ? random.bounded(4) : random.bounded(80))));
    }
    return Packet(randomHeader(random), messages);
}

// One damage done to a frame, or none.
QByteArray damaged(QRandomGenerator& random, QByteArray frame)
{
    switch (random.bounded(8)) {
    case 0: // a flipped byte
        if (!frame.isEmpty())
            frame[random.bounded(int(frame.size()))] ^= char(1 << random.bounded(8));
        break;
    case 1: // cut short
        frame.truncate(random.bounded(int(frame.size()) + 1));
        break;
    case 2: // a stray separator
        frame.insert(random.bounded(int(frame.size()) + 1), char(Wrapper::DelimiterByte));
        break;
    case 3: // a bad escape
        frame.insert(random.bounded(int(frame.size()) + 1), QByteArray::fromHex("a5") + char(randomByte(random)));
        break;
    case 4: // a good escape of a special byte in the middle
        frame.insert(random.bounded(int(frame.size()) + 1), Wrapper::StuffStopArray);
        break;
    default:
        break;
    }
    return frame;
}

QByteArray randomStream(QRandomGenerator& random)
{
    QByteArray stream;
    for (int part = random.bounded(1, 30); part > 0; --part) {
        const int kind = random.bounded(10);
        if (kind < 5)
            stream += damaged(random, ReferenceFramer::frame(randomPacket(random, 3)));
        else if (kind < 7)
            stream += damaged(random, ReferenceFramer::frame(randomPacket(random, 0))); // only a header
        else if (kind < 9)
            stream += randomBytes(random, random.bounded(24)); // noise
        else
            stream += QByteArray(random.bounded(1, 4), char(Wrapper::StartByte));
    }
    return stream;
}

// Cuts a stream into pieces of 1 to 40 bytes.
QList<QByteArray> randomPieces(QRandomGenerator& random, const QByteArray& stream)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype size = qMin<qsizetype>(random.bounded(1, 41), stream.size() - at);
        pieces.append(stream.mid(at, size));
        at += size;
    }
    return pieces;
}

template <typename Framer>
void feed(Framer& framer, const QList<QByteArray>& pieces)
{
    for (const QByteArray& piece : pieces)
        framer.bytesReceived(piece);
    framer.finish();
}

TEST(FramerDifferentialTest, SameEventsAsTheReferenceOnRandomStreams)
{
    veldratest::LogCapture quiet; // checksum and header reports are expected
    QRandomGenerator random(12012);
    int packets = 0;
    int corrupted = 0;
    for (int round = 0; round < 400; ++round) {
        const QByteArray stream = randomStream(random);
        const QList<QByteArray> pieces = randomPieces(random, stream);

        FramerEvents reference;
        ReferenceFramer referenceFramer(reference);
        feed(referenceFramer, {stream});

        FramerEvents whole;
        Wrapper wholeFramer;
        whole.listen(wholeFramer);
        feed(wholeFramer, {stream});

        FramerEvents split;
        Wrapper splitFramer;
        split.listen(splitFramer);
        feed(splitFramer, pieces);

        ASSERT_EQ(whole.lines, reference.lines) << "round " << round << ": " << stream.toHex().constData();
        ASSERT_EQ(split.lines, reference.lines) << "round " << round << ": " << stream.toHex().constData();
        for (const QString& line : reference.lines) {
            packets += line.startsWith(QLatin1String("packet"));
            corrupted += line.startsWith(QLatin1String("corrupted"));
        }
    }
    // The streams reach both outcomes often.
    EXPECT_GT(packets, 1000);
    EXPECT_GT(corrupted, 1000);
}

TEST(FramerDifferentialTest, FramesTheSameBytesAsTheReference)
{
    QRandomGenerator random(404);
    Wrapper framer;
    QByteArray sent;
    QObject::connect(&framer, &Wrapper::sendBytes, [&sent](const QByteArray& bytes) { sent = bytes; });
    for (int round = 0; round < 2000; ++round) {
        const Packet packet = randomPacket(random, 4);
        framer.sendPacket(packet);
        ASSERT_EQ(sent.toHex(), ReferenceFramer::frame(packet).toHex()) << "round " << round;
    }
}

} // namespace
