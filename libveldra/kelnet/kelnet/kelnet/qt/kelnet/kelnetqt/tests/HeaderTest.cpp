/*
 * Pins down the byte form and the in-memory rules of packet headers and of their timestamp,
 * routing, acknowledgement and tracking parts. A format byte says which optional parts follow; a
 * part whose bit is off keeps its value in memory but is neither written nor compared. Source,
 * destinations and tracking of the header stay in memory and never reach the bytes. Tests compare
 * written bytes with hex text, read them back and cut them short to see what a failed read leaves
 * behind. The last one compares the direct byte routines with the stream routines over each
 * combination of parts.
 */
#include <kelnetqt/Header.h>

#include <QDataStream>
#include <QIODevice>
#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

using namespace kelnetqt;
using veldratest::LogCapture;

namespace {

// fromHex skips the spaces, so the byte strings can be written in readable groups.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Has each part on except encryption. The values use differing bytes, so a wrong byte order or a
// swapped field shows in the output.
Header fullHeader()
{
    Header header;
    header.setTimestamp(Timestamp(0x0102030405ull));
    Routing routing(4, QList<quint8>{6, 2});
    routing.setHops(2);
    header.setRouting(routing);
    header.setPriority(Header::Medium);
    header.setSequence(0x1234);
    header.setAck(Ack(0x0010, 6));
    return header;
}

} // namespace

TEST(HeaderTest, DefaultHeaderIsTheFormatByteAlone)
{
    const Header header;
    EXPECT_EQ(header.format(), 0);
    EXPECT_EQ(header.size(), 1);
    EXPECT_EQ(header.toBinary(nullptr), hex("00"));
    EXPECT_EQ(header.toString(), QStringLiteral("Header: "));
    EXPECT_TRUE(header.destinations().isEmpty());
    EXPECT_EQ(header.source(), 0);
}

TEST(HeaderTest, WireOrderIsNotBitOrder)
{
    const Header header = fullHeader();
    EXPECT_EQ(header.format(), 0x1F);
    // In order: format 1F, five timestamp bytes with the lowest first, routing 22 (2 hops, 2
    // destinations), source 04, destinations 06 02, priority 01, sequence 34 12, and the
    // acknowledgement 10 00 06. Its bit is the lowest in the format, yet it is written last.
    EXPECT_EQ(header.toBinary(nullptr), hex("1F 05 04 03 02 01 22 04 06 02 01 34 12 10 00 06"));
    EXPECT_EQ(header.size(), 16);
    // The text uses decimal numbers: 0x1234 is 4660, and A16 is the acknowledged sequence 0x0010
    // without its source.
    EXPECT_EQ(header.toString(), QStringLiteral("Header: T(4328719365)R(4,6,2)P(1)S(4660)A16"));

    Header read;
    ASSERT_TRUE(read.fromBinary(header.toBinary(nullptr), nullptr));
    EXPECT_EQ(read, header);
    EXPECT_EQ(read.timestamp().microSeconds(), 0x0102030405ull);
    EXPECT_EQ(read.routing().hops(), 2);
    EXPECT_EQ(read.routing().destinations(), (QList<quint8>{6, 2}));
    EXPECT_EQ(read.priority(), Header::Medium);
    EXPECT_EQ(read.sequence(), 0x1234);
    EXPECT_EQ(read.ack(), Ack(0x0010, 6));
}

TEST(HeaderTest, EncryptionIsAFlagOnly)
{
    Header header;
    header.setEncryption(true);
    EXPECT_EQ(header.toBinary(nullptr), hex("20"));
    EXPECT_EQ(header.size(), 1);
    EXPECT_EQ(header.toString(), QStringLiteral("Header: E"));
    header.unsetEncryption();
    EXPECT_FALSE(header.hasEncryption());
}

TEST(HeaderTest, UnknownFormatBitsAreKeptAndCompared)
{
    Header header;
    // C0 sets the two highest bits, which announce no part, so the header stays one byte long.
    // They must survive reading and writing.
    ASSERT_TRUE(header.fromBinary(hex("C0"), nullptr));
    EXPECT_EQ(header.format(), 0xC0);
    EXPECT_EQ(header.size(), 1);
    EXPECT_EQ(header.toBinary(nullptr), hex("C0"));
    EXPECT_NE(header, Header());
}

TEST(HeaderTest, ClearingABitKeepsThePart)
{
    Header header;
    header.setSequence(77);
    // Clears the bit in the format alone; the number 77 stays readable but is no longer written.
    header.unsetSequence();
    EXPECT_FALSE(header.hasSequence());
    EXPECT_EQ(header.sequence(), 77);
    EXPECT_EQ(header.toBinary(nullptr), hex("00"));

    header.setPriority(Header::Urgent, false);
    EXPECT_FALSE(header.hasPriority());
    EXPECT_EQ(header.priority(), Header::Urgent);
}

TEST(HeaderTest, EqualityComparesFormatAndPresentPartsOnly)
{
    Header a = fullHeader();
    Header b = fullHeader();
    // These three setters change fields that are not written to the wire, so the headers still
    // count as equal.
    b.setSource(9);
    b.addDestination(3);
    b.setTracking(Tracking(100, true));
    EXPECT_EQ(a, b);

    Header noSequenceA;
    noSequenceA.setSequence(1, false);
    Header noSequenceB;
    // The sequences differ, but with the bit off on both sides the values do not matter.
    noSequenceB.setSequence(2, false);
    EXPECT_EQ(noSequenceA, noSequenceB);

    Header timestampOnly;
    timestampOnly.setTimestamp(Timestamp(5));
    // The shared part is equal and the added acknowledgement holds default values, so the format
    // alone makes the two differ.
    Header timestampAndAck = timestampOnly;
    timestampAndAck.setAck(Ack(), true);
    EXPECT_EQ(timestampOnly.format(), 0x02);
    EXPECT_EQ(timestampAndAck.format(), 0x03);
    EXPECT_NE(timestampOnly, timestampAndAck);

    b.setSequence(0x1235);
    EXPECT_NE(a, b);
}

TEST(HeaderTest, CopiesTakeInMemoryFields)
{
    Header header = fullHeader();
    header.setSource(3);
    header.setDestinations({1, 2});
    header.setTracking(Tracking(500, true));
    const Header copy = header;
    EXPECT_EQ(copy.source(), 3);
    EXPECT_EQ(copy.destinations(), (QList<quint8>{1, 2}));
    EXPECT_EQ(copy.tracking(), Tracking(500, true));
}

TEST(HeaderTest, ReadingTooFewBytesFails)
{
    // A timestamp announced but only three of its bytes present.
    Header header;
    // A failed read does not roll back: the three bytes that were there remain as the low bytes of
    // the count.
    EXPECT_FALSE(header.fromBinary(hex("02 01 02 03"), nullptr));
    EXPECT_EQ(header.format(), 0x02);
    EXPECT_EQ(header.timestamp().microSeconds(), 0x030201ull);

    // Routing that announces two destinations but holds one.
    Header routed;
    // The routing byte 02 announces two destinations, then come source 7 and a single destination.
    // The size still counts both announced ones: format, routing byte, source and two
    // destinations.
    EXPECT_FALSE(routed.fromBinary(hex("04 02 07 01"), nullptr));
    EXPECT_EQ(routed.size(), 1 + 4);

    Header empty;
    EXPECT_FALSE(empty.fromBinary(QByteArray(), nullptr));

    // The sequence runs out: the acknowledgement after it is not read.
    Header acked;
    acked.setAck(Ack(5, 5), false);
    // 0x19 announces priority, sequence and acknowledgement. The priority 02 is read, the sequence
    // has just one of its two bytes, and reading stops there, so the old acknowledgement remains.
    EXPECT_FALSE(acked.fromBinary(hex("19 02 34"), nullptr));
    EXPECT_EQ(acked.format(), 0x19);
    EXPECT_EQ(acked.priority(), Header::High);
    EXPECT_EQ(acked.ack(), Ack(5, 5));
}

TEST(HeaderTest, ReadingLeavesInMemoryFieldsAndClearedParts)
{
    Header header;
    header.setSource(5);
    header.setDestinations({7});
    header.setSequence(99, false);
    // Announces nothing but a priority, so the stored sequence 99 and the in-memory fields have to
    // come through unchanged.
    ASSERT_TRUE(header.fromBinary(hex("10 03"), nullptr));
    EXPECT_EQ(header.priority(), Header::Urgent);
    EXPECT_EQ(header.sequence(), 99);
    EXPECT_EQ(header.source(), 5);
    EXPECT_EQ(header.destinations(), (QList<quint8>{7}));
}

TEST(HeaderTest, AnyPriorityByteIsAccepted)
{
    Header header;
    // 9 matches none of the named priorities. It is kept as a number so that the header is written
    // back unchanged, and its text form shows that number.
    ASSERT_TRUE(header.fromBinary(hex("10 09"), nullptr));
    EXPECT_EQ(quint8(header.priority()), 9);
    EXPECT_EQ(header.toBinary(nullptr), hex("10 09"));
    EXPECT_EQ(header.toString(), QStringLiteral("Header: P(9)"));
}

TEST(HeaderTest, PriorityNames)
{
    EXPECT_EQ(Header::toString(Header::Low), QStringLiteral("Low"));
    EXPECT_EQ(Header::toString(Header::Medium), QStringLiteral("Medium"));
    EXPECT_EQ(Header::toString(Header::High), QStringLiteral("High"));
    EXPECT_EQ(Header::toString(Header::Urgent), QStringLiteral("Urgent"));

    // Captures the log from here on, so the one entry expected belongs to the unknown value 4.
    LogCapture log;
    EXPECT_TRUE(Header::toString(Header::Priority(4)).isEmpty());
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().at(0).type, QtWarningMsg);
    EXPECT_EQ(log.entries().at(0).text, QStringLiteral("Unknown priority: 4"));
}

TEST(HeaderTest, ReplyAnswersAlongTheWayTheRequestCame)
{
    Header request;
    // The original sender is 9, while the link it arrived on belongs to 2. The reply uses both: 2
    // is the next stop, and 9 is the end of the route and the source named in the acknowledgement.
    request.setRouting(Routing(9, 3));
    request.setSequence(77);
    request.setSource(2); // arrived on the link of endpoint 2

    Header answer;
    answer.setTimestamp(Timestamp(1000));
    answer.setSequence(5);
    answer.setPriority(Header::High);
    answer.setTracking(Tracking(300, true));
    answer.addDestination(8);
    answer.reply(request, 4);

    // The reply appends to the destinations already set, so 8 stays in front of 2.
    EXPECT_EQ(answer.destinations(), (QList<quint8>{8, 2}));
    EXPECT_EQ(answer.source(), 4);
    EXPECT_TRUE(answer.hasRouting());
    EXPECT_EQ(answer.routing(), Routing(4, 9));
    EXPECT_EQ(answer.routing().hops(), 0);
    EXPECT_TRUE(answer.hasAck());
    EXPECT_EQ(answer.ack(), Ack(77, 9));
    // Untouched parts.
    EXPECT_EQ(answer.timestamp(), Timestamp(1000));
    EXPECT_EQ(answer.sequence(), 5);
    EXPECT_EQ(answer.priority(), Header::High);
    EXPECT_EQ(answer.tracking(), Tracking(300, true));
}

TEST(HeaderTest, ReplyWithoutRoutingOrSequence)
{
    Header request;
    request.setSource(6);
    Header answer;
    answer.reply(request, 1);
    // With neither routing nor sequence in the request there is nothing to route back or
    // acknowledge, so no part is switched on.
    EXPECT_EQ(answer.format(), 0);
    EXPECT_EQ(answer.destinations(), (QList<quint8>{6}));

    // A sequence without routing: the original source is the default 0.
    Header sequenced;
    sequenced.setSequence(12);
    Header ack;
    ack.reply(sequenced, 1);
    EXPECT_FALSE(ack.hasRouting());
    EXPECT_EQ(ack.ack(), Ack(12, 0));
    EXPECT_EQ(ack.format(), Header::AckBit);
}

TEST(HeaderTest, OverrideFuncChangesAGeneratedHeader)
{
    const Header::OverrideFunc override = [](Header& header) { header.setPriority(Header::Urgent); };
    Header header;
    override(header);
    EXPECT_EQ(header.toBinary(nullptr), hex("10 03"));
}

TEST(HeaderTest, TravelsThroughQVariant)
{
    // The type can be found by its name as a string, which must lead to the same meta type as the
    // C++ type.
    EXPECT_EQ(QMetaType::fromName("kelnetqt::Header"), QMetaType::fromType<Header>());
    const QVariant variant = QVariant::fromValue(fullHeader());
    EXPECT_EQ(variant.value<Header>(), fullHeader());
}

TEST(TimestampTest, KeepsFortyBits)
{
    // The count is taken modulo 2^40, so 2^40 + 1 becomes 1, and 2^40 itself becomes 0, which
    // counts as not valid.
    const Timestamp wrapped((1ull << 40) + 1);
    EXPECT_EQ(wrapped.microSeconds(), 1u);
    EXPECT_TRUE(wrapped.isValid());
    const Timestamp zero(1ull << 40);
    EXPECT_EQ(zero.microSeconds(), 0u);
    EXPECT_FALSE(zero.isValid());
    EXPECT_DOUBLE_EQ(Timestamp(2500000).seconds(), 2.5);
    EXPECT_EQ(Timestamp(0xFFFFFFFFFFull).toBinary(nullptr), QByteArray(5, '\xff'));
}

TEST(TimestampTest, ReadingClearsTheCount)
{
    // Starts with all 40 bits set, so any bit that a read failed to clear would show up in the
    // result.
    Timestamp timestamp(0xFFFFFFFFFFull);
    ASSERT_TRUE(timestamp.fromBinary(hex("01 00 00 00 00"), nullptr));
    EXPECT_EQ(timestamp.microSeconds(), 1u);
    EXPECT_FALSE(timestamp.fromBinary(hex("01 02"), nullptr));
    // The short read fails but still replaces the count: 01 02 gives 0x0201 with nothing left of
    // the earlier value.
    EXPECT_EQ(timestamp.microSeconds(), 0x0201u);
}

TEST(RoutingTest, HopsStopAtSeven)
{
    Routing routing;
    routing.setHops(7);
    routing.incrementHops();
    EXPECT_EQ(routing.hops(), 7);
    // Values above 7 are held at 7 rather than cut to three bits, which would have turned 9 into
    // 1.
    routing.setHops(9);
    EXPECT_EQ(routing.hops(), 7);
    routing.setHops(3);
    routing.incrementHops();
    EXPECT_EQ(routing.hops(), 4);
}

TEST(RoutingTest, FlagBitSurvivesReadAndWrite)
{
    Routing routing;
    // F3 holds the flag in its top bit, then 7 hops in three bits and 3 destinations in the low
    // four.
    ASSERT_TRUE(routing.fromBinary(hex("F3 01 0A 0B 0C"), nullptr));
    EXPECT_EQ(routing.hops(), 7);
    EXPECT_EQ(routing.source(), 1);
    EXPECT_EQ(routing.destinations(), (QList<quint8>{10, 11, 12}));
    EXPECT_EQ(routing.toBinary(nullptr), hex("F3 01 0A 0B 0C"));
    EXPECT_EQ(routing.size(), 5);

    // The flag takes part in equality and copies, and no constructor sets it.
    Routing same(1, QList<quint8>{10, 11, 12});
    // Now equal in source, destinations and hops, so the flag is the one difference left.
    same.setHops(7);
    EXPECT_NE(routing, same);
    const Routing copy = routing;
    EXPECT_EQ(copy, routing);
    EXPECT_EQ(copy.toBinary(nullptr).at(0), char(0xF3));
}

TEST(RoutingTest, ConstructorsAndSetters)
{
    Routing one(4, 9);
    EXPECT_EQ(one.source(), 4);
    EXPECT_EQ(one.destinations(), (QList<quint8>{9}));
    one.setDestinations({1, 2});
    one.setDestination(5);
    EXPECT_EQ(one.destinations(), (QList<quint8>{5}));
    // The order of destinations counts in the comparison.
    EXPECT_NE(Routing(1, QList<quint8>{2, 3}), Routing(1, QList<quint8>{3, 2}));
}

TEST(RoutingTest, AtMostFifteenDestinations)
{
    QList<quint8> many;
    for (quint8 i = 0; i < 20; ++i)
        many.append(i);
    // The count has four bits in the routing byte, so a list of 20 is cut to its first 15. The
    // size is then 2 + 15 = 17 bytes.
    Routing routing(1, many);
    EXPECT_EQ(routing.destinations().size(), Routing::MaxDestinations);
    EXPECT_EQ(routing.size(), 17);
    routing.setDestinations(many);
    EXPECT_EQ(routing.destinations(), many.first(15));

    const QByteArray bytes = routing.toBinary(nullptr);
    EXPECT_EQ(bytes.size(), routing.size());
    Routing read;
    ASSERT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read, routing);
}

TEST(AckTest, BinaryForm)
{
    const Ack ack(0x1234, 7);
    EXPECT_EQ(ack.toBinary(nullptr), hex("34 12 07"));
    Ack read;
    ASSERT_TRUE(read.fromBinary(hex("34 12 07"), nullptr));
    EXPECT_EQ(read, ack);
    // Three bytes are needed: two for the sequence and one for the source.
    EXPECT_FALSE(read.fromBinary(hex("34 12"), nullptr));
}

TEST(TrackingTest, ValidityAndAcknowledgement)
{
    Tracking tracking;
    EXPECT_TRUE(tracking.isValidForever());
    EXPECT_FALSE(tracking.isAckRequired());
    // A negative time reads as valid for ever, so no caller can set a request that has expired
    // before it starts.
    tracking.setValidityTimeMs(-5);
    EXPECT_TRUE(tracking.isValidForever());
    tracking.setValidityTimeMs(200);
    EXPECT_FALSE(tracking.isValidForever());
    tracking.setAckRequired(true);
    EXPECT_EQ(tracking, Tracking(200, true));
    tracking.setValidForever();
    EXPECT_EQ(tracking.validityTimeMs(), Tracking::ValidForever);
    EXPECT_TRUE(tracking.toString().isEmpty());
}

// The byte-array forms read and write straight from and to bytes; they must
// give what the stream forms give, for every cut of every kind of header,
// starting from a header that already holds values.
TEST(HeaderTest, BytesAndStreamFormsAgreeOnEveryCut)
{
    // The stream form, taken as the measure for the other two ways of writing.
    auto streamed = [](const Header& header) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        Serializable::prepareStream(stream);
        header.toBinary(stream, nullptr);
        return bytes;
    };
    // Compares each part whether its bit is on or not, which the equality operator does not do.
    // Values left over in parts that are off, or half read, are therefore checked too.
    auto same = [](const Header& a, const Header& b) {
        return a.format() == b.format() && a.timestamp() == b.timestamp() && a.routing() == b.routing()
            && a.priority() == b.priority() && a.sequence() == b.sequence() && a.ack() == b.ack();
    };
    // Six known format bits give 64 combinations, from no part at all to each of them.
    for (int bits = 0; bits < 0x40; ++bits) {
        Header header = fullHeader();
        Routing routing(0xA5, QList<quint8>{0xAA, 0x55, 0xF0});
        // The second argument switches the bit on or off, while the value is stored in both cases.
        header.setRouting(routing, bits & Header::RoutingBit);
        header.setTimestamp(header.timestamp(), bits & Header::TimestampBit);
        header.setPriority(Header::Urgent, bits & Header::PriorityBit);
        header.setSequence(0xA5F0, bits & Header::SequenceBit);
        header.setAck(Ack(0x55AA, 9), bits & Header::AckBit);
        header.setEncryption(bits & Header::EncryptionBit);
        const QByteArray bytes = streamed(header);
        ASSERT_EQ(header.toBinary(nullptr), bytes) << bits;
        // MaxSize has to be enough for any header, since writeBytes gets no length and returns how
        // many bytes it wrote.
        char direct[Header::MaxSize];
        ASSERT_EQ(QByteArray(direct, header.writeBytes(direct)), bytes) << bits;

        // Runs from empty input up to the complete header, so each part is cut at each of its
        // bytes.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            const QByteArray part = bytes.left(cut);
            // Both readers start from the same filled header, so a part that one of them skips and
            // the other clears would show as a difference.
            Header fromStream = fullHeader();
            QDataStream stream(part);
            Serializable::prepareStream(stream);
            const bool streamOk = fromStream.fromBinary(stream, nullptr);

            Header fromBytes = fullHeader();
            const bool bytesOk = fromBytes.fromBinary(part);
            EXPECT_EQ(bytesOk, streamOk) << "bits " << bits << " cut " << cut;
            // Success needs the whole header: one byte less must fail, whichever part that byte
            // belongs to.
            EXPECT_EQ(bytesOk, cut == bytes.size()) << "bits " << bits << " cut " << cut;
            // Checked after failed reads as well: both forms must stop at the same place and leave
            // the same partial values.
            EXPECT_TRUE(same(fromBytes, fromStream)) << "bits " << bits << " cut " << cut;
        }
    }
}
