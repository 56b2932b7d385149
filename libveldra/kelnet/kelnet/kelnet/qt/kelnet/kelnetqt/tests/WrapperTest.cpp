/*
 * Checks a framer that turns packets into bytes and a byte stream back into packets, damaged
 * frames and stray bytes. On the wire AA starts a frame, 55 ends it, F0 separates messages and A5
 * opens a two-byte escape; a CRC, low byte first, precedes the stop byte. Tests take their input
 * from hex text or from frameOf, feed it through bytesReceived and compare the events a Recorder
 * has kept in order. Bytes still pending are reported by finish, so a test that looks at the end
 * of a stream calls it before reading the events.
 */
#include <kelnetqt/Wrapper.h>

#include <QDataStream>
#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

using namespace kelnetqt;
using veldratest::LogCapture;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Everything a framer reports, in order.
struct Recorder
{
    // The order matters: trace uses the value as an index into its list of words.
    enum Kind { PacketReceived, Corrupted, Lonely, Sent };
    struct Event
    {
        Kind kind;
        Packet packet;
        QByteArray bytes;
    };

    explicit Recorder(Wrapper& wrapper)
    {
        // The signal passes a changeable reference to the framer's packet, so the event keeps a
        // copy.
        QObject::connect(&wrapper, &Wrapper::packetReceived, [this](Packet& packet) {
            events.append({PacketReceived, packet, {}});
        });
        QObject::connect(&wrapper, &Wrapper::corruptedPacketReceived,
            [this](const Packet& packet, const QByteArray& bytes) { events.append({Corrupted, packet, bytes}); });
        QObject::connect(&wrapper, &Wrapper::lonelyBytesReceived,
            [this](const QByteArray& bytes) { events.append({Lonely, Packet(), bytes}); });
        QObject::connect(&wrapper, &Wrapper::sendBytes,
            [this](const QByteArray& bytes) { events.append({Sent, Packet(), bytes}); });
    }

    // A readable trace, so that two runs can be compared as a whole.
    QStringList trace() const
    {
        // Gives one line per event: the kind, then header and messages for packets, then the bytes
        // in hex. The space before the bytes is added even when there are none, which is why
        // expected packet lines end in a space and an empty report reads "lonely ".
        QStringList lines;
        for (const Event& event : events) {
            QString line = QStringList{"packet", "corrupted", "lonely", "sent"}.at(event.kind);
            if (event.kind == PacketReceived || event.kind == Corrupted) {
                line += QLatin1Char(' ') + event.packet.header().toString();
                for (const Message& message : event.packet.messages())
                    line += QLatin1Char(' ') + message.toString();
            }
            line += QLatin1Char(' ') + QString::fromLatin1(event.bytes.toHex(' '));
            lines << line;
        }
        return lines;
    }

    QList<Event> events;
};

// Uses a wrapper of its own, so making a frame cannot disturb the one under test. The signal is
// handled within sendPacket, so the frame is complete on return.
QByteArray frameOf(const Packet& packet)
{
    Wrapper wrapper;
    QByteArray frame;
    QObject::connect(&wrapper, &Wrapper::sendBytes, [&frame](const QByteArray& bytes) { frame = bytes; });
    wrapper.sendPacket(packet);
    return frame;
}

Packet packetOf(const Header& header, const QList<Message>& messages)
{
    return Packet(header, messages);
}

Header sequenceHeader(quint16 sequence)
{
    Header header;
    header.setSequence(sequence);
    return header;
}

} // namespace

// Follows one CRC from its start value 0xFFFF over 00 05 01 to 0x2348, which is written as 48 23.
// These are the trailer bytes many frames below rely on.
TEST(ChecksumTest, TrailerIsLittleEndian)
{
    Checksum checksum;
    EXPECT_EQ(checksum.checksumCalc(), 0xFFFF);
    checksum.add(hex("00 05 01"));
    EXPECT_EQ(checksum.checksumCalc(), 0x2348);
    EXPECT_EQ(checksum.toBinary(nullptr), hex("48 23"));
    // The computed value alone is not enough; validity compares it with a trailer that has been
    // read.
    EXPECT_FALSE(checksum.isValid());
    ASSERT_TRUE(checksum.fromBinary(hex("48 23"), nullptr));
    EXPECT_EQ(checksum.checksumRead(), 0x2348);
    EXPECT_TRUE(checksum.isValid());
    // A trailer takes two bytes, so a single one is refused.
    EXPECT_FALSE(checksum.fromBinary(hex("48"), nullptr));
}

struct FrameCase
{
    const char* name;
    Packet packet;
    QByteArray frame;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

// Pins the wire format in both directions with one table: the packet must give exactly these
// bytes, and the bytes must give the packet back.
class FrameBytesTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameBytesTest, SendsAndReceivesTheseBytes)
{
    const FrameCase& c = GetParam();
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(frameOf(c.packet).toHex(' '), c.frame.toHex(' '));

    Wrapper wrapper;
    Recorder recorder(wrapper);
    wrapper.bytesReceived(c.frame);
    ASSERT_EQ(recorder.events.size(), 1);
    ASSERT_EQ(recorder.events.at(0).kind, Recorder::PacketReceived);
    EXPECT_EQ(recorder.events.at(0).packet, c.packet);
    // Equality looks at the contents, so the received packet equals the sent one while still
    // having an id of its own.
    EXPECT_NE(recorder.events.at(0).packet.id(), c.packet.id());
}

// The escapes are A5 AB for AA, A5 AC for 55, A5 AD for F0 and A5 AF for A5. They apply to the
// header, the contents and the CRC alike: a header byte of 00 alone has the CRC 0xE1F0, whose low
// byte F0 is sent as A5 AD, followed by E1.
INSTANTIATE_TEST_SUITE_P(Frames, FrameBytesTest,
    ::testing::Values(
        FrameCase{"OneMessage", packetOf(Header(), {Message(Identifier(0x05, 0x01), {})}), hex("AA 00 05 01 48 23 55")},
        FrameCase{"OtherIdentifier", packetOf(Header(), {Message(Identifier(0xFA, 0x01), {})}),
            hex("AA 00 FA 01 B7 20 55")},
        // Sequence 0x55AA in the header, content F0 A5.
        FrameCase{"EscapesInHeaderAndContent",
            packetOf(sequenceHeader(0x55AA), {Message(Identifier(0x05, 0x01), hex("F0 A5"))}),
            hex("AA 08 A5 AB A5 AC 05 01 A5 AD A5 AF D7 4E 55")},
        FrameCase{"CrcLowByteIsStart", packetOf(Header(), {Message(Identifier(1, 1), hex("0B"))}),
            hex("AA 00 01 01 0B A5 AB 31 55")},
        FrameCase{"CrcLowByteIsStuff", packetOf(Header(), {Message(Identifier(1, 1), hex("EA"))}),
            hex("AA 00 01 01 EA A5 AF DC 55")},
        FrameCase{"CrcLowByteIsStop", packetOf(Header(), {Message(Identifier(1, 1), hex("15"))}),
            hex("AA 00 01 01 15 A5 AC C2 55")},
        FrameCase{"CrcHighByteIsDelimiter", packetOf(Header(), {Message(Identifier(1, 1), hex("07"))}),
            hex("AA 00 01 01 07 26 A5 AD 55")},
        // One raw F0 between the messages, not covered by the CRC.
        FrameCase{"TwoMessages",
            packetOf(Header(), {Message(Identifier(5, 1), hex("0A 0B")), Message(Identifier(5, 2), {})}),
            hex("AA 00 05 01 0A 0B F0 05 02 73 5F 55")},
        FrameCase{"HeaderOnly", packetOf(Header(), {}), hex("AA 00 A5 AD E1 55")}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Fills the header fields, identifiers and contents with the four special byte values, so a part
// that is written without escaping breaks the frame.
TEST(WrapperTest, RoundTripOfEveryHeaderPart)
{
    Header header;
    header.setTimestamp(Timestamp(0xAA55F0A5AAull));
    Routing routing(0x55, QList<quint8>{0xAA, 0xF0, 0xA5});
    routing.setHops(5);
    header.setRouting(routing);
    header.setPriority(Header::Urgent);
    header.setSequence(0xF0A5);
    header.setAck(Ack(0xAA55, 0xF0));
    header.setEncryption(true);
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    const Packet packet(header, {Message(Identifier(0xAA, 0x55), everyByte), Message(Identifier(0xF0, 0xA5), everyByte)});

    const QByteArray frame = frameOf(packet);
    // Inside the frame only separators are raw specials.
    const QByteArray inner = frame.mid(1, frame.size() - 2);
    EXPECT_EQ(inner.count(char(Wrapper::StartByte)), 0);
    EXPECT_EQ(inner.count(char(Wrapper::StopByte)), 0);
    // Two messages need one separator. Each F0 from the header, the identifiers or the contents
    // must have been escaped.
    EXPECT_EQ(inner.count(char(Wrapper::DelimiterByte)), 1);

    Wrapper wrapper;
    Recorder recorder(wrapper);
    wrapper.bytesReceived(frame);
    ASSERT_EQ(recorder.events.size(), 1);
    EXPECT_EQ(recorder.events.at(0).packet, packet);
    EXPECT_EQ(recorder.events.at(0).packet.messages().at(1).content(), everyByte);
}

// The result may not depend on how the stream is cut into calls. One stream with good, abandoned
// and damaged frames is fed whole and byte by byte, and the two traces must match line for line.
TEST(WrapperTest, OneBytePerCallEqualsOneCall)
{
    Header header;
    header.setTimestamp(Timestamp(0x55));
    header.setSequence(0xA5F0);
    // Each piece leaves the framer in a state the next one has to cope with. For example, the
    // abandoned 00 is reported when the start byte of the bad CRC frame arrives, and the stray 07
    // when the following start byte does.
    const QByteArray stream = hex("01 02") + frameOf(packetOf(Header(), {Message(Identifier(5, 1), {})}))
        + hex("55 F0 03") + frameOf(packetOf(header, {Message(Identifier(0xAA, 1), hex("55 AA")), Message(Identifier(2, 2), {})}))
        + hex("AA 00 AA") // abandoned frame
        + hex("00 05 01 48 24 55") // bad CRC
        + hex("AA 00 A5 12 07 AA A5 55") // broken escape, then a frame too short
        + hex("AA 02 01 4C 6B 55") // header error
        + hex("AA 00 05 01"); // left open

    Wrapper whole;
    Recorder wholeRecorder(whole);
    {
        // The damaged frames write log messages, which are captured here. The block ends this
        // capture before the second run begins its own.
        LogCapture log;
        whole.bytesReceived(stream);
        // The stream ends inside a frame; without this call its 00 05 01 would be missing from the
        // trace.
        whole.finish();
    }

    Wrapper pieces;
    Recorder piecesRecorder(pieces);
    {
        LogCapture log;
        for (char byte : stream)
            pieces.bytesReceived(QByteArray(1, byte));
        pieces.finish();
    }

    EXPECT_EQ(piecesRecorder.trace(), wholeRecorder.trace());
    // Comparing the runs with each other would not notice an error common to both, so the trace is
    // also spelled out. The F0 between 55 and 03 is missing because separators outside a frame are
    // dropped.
    EXPECT_EQ(wholeRecorder.trace(),
        (QStringList{
            "lonely 01 02",
            "packet Header:  Message: (0x05, 0x01),  ",
            "lonely 55 03",
            "packet Header: T(85)S(42480) Message: (0xaa, 0x01), 55:aa Message: (0x02, 0x02),  ",
            "lonely 00",
            "corrupted Header:  00 05 01",
            "lonely 00",
            "lonely 07", // the byte after the escape is dropped
            "corrupted Header:  ",
            "corrupted Header: T(1) 02 01",
            "lonely 00 05 01",
        }));
}

struct StreamCase
{
    const char* name;
    QList<QByteArray> pieces; // fed one call each; then finish
    QStringList trace;
};

void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReceiveTest : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(ReceiveTest, Reports)
{
    const StreamCase& c = GetParam();
    Wrapper wrapper;
    Recorder recorder(wrapper);
    for (const QByteArray& piece : c.pieces)
        wrapper.bytesReceived(piece);
    // Called for every case, so each expected trace includes what was still pending at the end.
    wrapper.finish();
    EXPECT_EQ(recorder.trace(), c.trace);
}

// A start byte wins in every state, even right after A5: AA 07 A5 AA reports 07 and opens a new
// frame. An escape followed by a byte with no meaning there, such as A5 12 or A5 A5, abandons the
// frame. The bytes so far are reported, the offending one is lost, and the framer is outside,
// where even 55 is a stray byte.
INSTANTIATE_TEST_SUITE_P(States, ReceiveTest,
    ::testing::Values(
        StreamCase{"StrayBytesBeforeAFrame", {hex("01 02 AA 00 05 01 48 23 55")},
            {"lonely 01 02", "packet Header:  Message: (0x05, 0x01),  "}},
        StreamCase{"SeparatorOutsideAFrameIsNotStray", {hex("F0 F0 AA 00 05 01 48 23 55 F0")},
            {"packet Header:  Message: (0x05, 0x01),  "}},
        StreamCase{"StartInsideAFrame", {hex("AA 00 AA 00 05 01 48 23 55")},
            {"lonely 00", "packet Header:  Message: (0x05, 0x01),  "}},
        StreamCase{"StartAfterAnEscape", {hex("AA 07 A5 AA 00 05 01 48 23 55")},
            {"lonely 07", "packet Header:  Message: (0x05, 0x01),  "}},
        StreamCase{"EmptyFrameAbandoned", {hex("AA AA 00 05 01 48 23 55")},
            {"lonely ", "packet Header:  Message: (0x05, 0x01),  "}},
        // The byte after the escape is dropped; what follows is stray.
        StreamCase{"BrokenEscape", {hex("AA 00 A5 12 34 55 AA 00 05 01 48 23 55")},
            {"lonely 00", "lonely 34 55", "packet Header:  Message: (0x05, 0x01),  "}},
        StreamCase{"EscapedEscape", {hex("AA 00 A5 A5 01")}, {"lonely 00", "lonely 01"}},
        // A frame that holds only a header slices nothing: wherever its
        // separators sit, it is a packet without messages.
        StreamCase{"HeaderOnlyWithSeparatorAfterIt", {hex("AA 00 F0 A5 AD E1 55")}, {"packet Header:  "}},
        StreamCase{"HeaderOnlyWithSeparatorInsideTheHeader", {hex("AA 10 F0 03 1F 2E 55")}, {"packet Header: P(3) "}},
        StreamCase{"HeaderOnlyWithSeparatorInsideTheTrailer", {hex("AA 00 A5 AD E1 F0 55")}, {"packet Header:  "}},
        StreamCase{"HeaderOnlyWithSeparatorsEverywhere", {hex("AA F0 10 F0 03 F0 1F F0 2E F0 55")},
            {"packet Header: P(3) "}},
        StreamCase{"FrameSplitAnywhere", {hex("AA 00"), hex("05"), hex("01 48 23"), hex("55")},
            {"packet Header:  Message: (0x05, 0x01),  "}},
        StreamCase{"EscapeSplitAcrossCalls", {hex("AA 00 05 01 0A"), hex("A5"), hex("AB 12 61 55")},
            {"packet Header:  Message: (0x05, 0x01), 0a:aa "}},
        StreamCase{"FinishWithNothingPending", {}, {}},
        StreamCase{"FinishInsideAFrame", {hex("AA 00 05")}, {"lonely 00 05"}},
        StreamCase{"FinishAfterStrayBytes", {hex("AA 00 05 01 48 23 55 11 22")},
            {"packet Header:  Message: (0x05, 0x01),  ", "lonely 11 22"}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// finish reports the open frame and also closes it. The 55 that follows is therefore a stray byte,
// not the end of the frame 00 05.
TEST(WrapperTest, FinishLeavesTheFramerOutside)
{
    Wrapper wrapper;
    Recorder recorder(wrapper);
    wrapper.bytesReceived(hex("AA 00 05"));
    wrapper.finish();
    wrapper.bytesReceived(hex("55"));
    wrapper.finish();
    EXPECT_EQ(recorder.trace(), (QStringList{"lonely 00 05", "lonely 55"}));
}

TEST(WrapperTest, SeparatorAfterAnEscapeKeepsTheEscape)
{
    // A5 F0 AB: the separator is recorded, then AB stands for AA.
    // Unescaped: 00 | 05 01 AA ; CRC over 00 05 01 AA.
    Checksum checksum;
    checksum.add(hex("00 05 01 AA"));
    // Appended without escaping, which works because this CRC is 0x48A1 and its bytes A1 and 48
    // are not special.
    const QByteArray trailer = checksum.toBinary(nullptr);
    Wrapper wrapper;
    Recorder recorder(wrapper);
    LogCapture log;
    wrapper.bytesReceived(hex("AA 00 05 01 A5 F0 AB") + trailer + hex("55"));
    ASSERT_EQ(recorder.events.size(), 1);
    // The separator sits at position 3, so the slices are 05 01 and AA: a
    // one-byte message.
    EXPECT_EQ(recorder.events.at(0).kind, Recorder::Corrupted);
    ASSERT_EQ(recorder.events.at(0).packet.messages().size(), 1);
    EXPECT_EQ(recorder.events.at(0).packet.messages().at(0).identifier(), Identifier(5, 1));
    // The checksum has passed, otherwise its own message would stand here. The frame fails because
    // the slice AA is too short to hold an identifier.
    EXPECT_EQ(log.texts(), QStringList{"Header error"});
}

TEST(WrapperTest, StrayBytesAreCapped)
{
    Wrapper wrapper;
    Recorder recorder(wrapper);
    QByteArray stray;
    // The values stay below 0x50, so none of them is a start, stop, separator or escape byte.
    for (int i = 0; i < 5000; ++i)
        stray.append(char(i % 0x50));
    wrapper.bytesReceived(stray.left(3000));
    wrapper.bytesReceived(stray.mid(3000));
    // The start byte triggers the report. Going over the cap does not: the surplus is dropped
    // without an event of its own.
    wrapper.bytesReceived(hex("AA"));
    ASSERT_EQ(recorder.events.size(), 1);
    EXPECT_EQ(recorder.events.at(0).bytes, stray.left(Wrapper::MaxLonelyBytes));

    // The buffer starts afresh after each report.
    recorder.events.clear();
    // The AA above opened a frame, so this reports an empty one as event 0. That is why the fresh
    // stray bytes are expected at index 1.
    wrapper.finish();
    wrapper.bytesReceived(hex("11 22"));
    wrapper.finish();
    ASSERT_EQ(recorder.events.size(), 2);
    EXPECT_EQ(recorder.events.at(1).bytes, hex("11 22"));
}

// One damaged frame with what must be reported and logged for it. The reported bytes are unescaped
// and free of separators, and the trailer is cut off once the frame is long enough to have one.
struct FailureCase
{
    const char* name;
    QByteArray bytes;
    QtMsgType type;
    const char* log;
    QByteArray reported;  // the bytes given with the corrupted packet
    // Stays 0 when the frame fails on its size or checksum, because the header has not been
    // decoded by then.
    quint8 format;        // of the reported packet's header
    // Counts the messages that could be decoded in spite of the error.
    int messages;         // in the reported packet
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class DecodeFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(DecodeFailureTest, ReportsTheFrame)
{
    const FailureCase& c = GetParam();
    Wrapper wrapper;
    Recorder recorder(wrapper);
    // Has to exist before the bytes are fed, since the message is written during that call.
    LogCapture log;
    wrapper.bytesReceived(c.bytes);

    ASSERT_EQ(recorder.events.size(), 1);
    const Recorder::Event& event = recorder.events.at(0);
    EXPECT_EQ(event.kind, Recorder::Corrupted);
    EXPECT_EQ(event.bytes.toHex(' '), c.reported.toHex(' '));
    EXPECT_EQ(event.packet.header().format(), c.format);
    EXPECT_EQ(event.packet.messages().size(), c.messages);

    // One damaged frame gives one log entry, even when several of its slices are unusable.
    ASSERT_EQ(log.entries().size(), 1);
    const LogCapture::Entry entry = log.entries().at(0);
    EXPECT_EQ(entry.type, c.type);
    EXPECT_EQ(entry.text, QString::fromLatin1(c.log));
    // The entry must also carry the place in the source it came from, not just its text.
    EXPECT_TRUE(entry.file.endsWith(QStringLiteral("Wrapper.cpp"))) << entry.file.toStdString();
    EXPECT_GT(entry.line, 0);
    EXPECT_TRUE(entry.function.contains(QStringLiteral("Wrapper::"))) << entry.function.toStdString();

    // The framer is outside and ready for the next frame.
    recorder.events.clear();
    wrapper.bytesReceived(hex("AA 00 05 01 48 23 55"));
    ASSERT_EQ(recorder.events.size(), 1);
    EXPECT_EQ(recorder.events.at(0).kind, Recorder::PacketReceived);
}

// The checks run in the order size, checksum, header and messages, and the first failure decides
// the log text. A header byte and two CRC bytes are the minimum, so 00 01 is too short. An extra
// separator leaves the CRC intact: EmptyMessageSlice has the same trailer as the valid two-message
// frame, fails on the empty slice and still reports the messages on both sides of it.
INSTANTIATE_TEST_SUITE_P(Failures, DecodeFailureTest,
    ::testing::Values(
        FailureCase{"EmptyAfterEscape", hex("AA A5 55"), QtWarningMsg, "Packet does not reach minimum size", {}, 0, 0},
        FailureCase{"TwoBytes", hex("AA 00 01 55"), QtWarningMsg, "Packet does not reach minimum size",
            hex("00 01"), 0, 0},
        FailureCase{"ChecksumMismatch", hex("AA 00 05 01 48 24 55"), QtDebugMsg, "Checksum failed", hex("00 05 01"),
            0, 0},
        FailureCase{"ChecksumOverSeparatedMessages", hex("AA 00 05 01 F0 05 02 48 23 55"), QtDebugMsg,
            "Checksum failed", hex("00 05 01 05 02"), 0, 0},
        // The header announces a timestamp the frame does not hold.
        FailureCase{"MissingTimestamp", hex("AA 02 01 02 8F B1 55"), QtDebugMsg, "Header error", hex("02 01 02"),
            0x02, 0},
        FailureCase{"EmptyMessageSlice", hex("AA 00 05 01 0A 0B F0 F0 05 02 73 5F 55"), QtDebugMsg,
            "Header error", hex("00 05 01 0A 0B 05 02"), 0, 2},
        FailureCase{"OneByteMessage", hex("AA 00 05 01 F0 07 E6 2C 55"), QtDebugMsg, "Header error",
            hex("00 05 01 07"), 0, 1},
        FailureCase{"TrailingSeparator", hex("AA 00 05 01 F0 48 23 55"), QtDebugMsg, "Header error",
            hex("00 05 01"), 0, 1},
        // Separators are not covered by the CRC: positions that make no sense
        // are damage.
        FailureCase{"SeparatorInsideHeaderBeforeMessage", hex("AA 08 F0 34 12 05 01 EE 37 55"), QtDebugMsg,
            "Header error", hex("08 34 12 05 01"), 0x08, 0},
        FailureCase{"SeparatorInsideTrailer", hex("AA 00 05 01 48 F0 23 55"), QtDebugMsg, "Header error",
            hex("00 05 01"), 0, 0},
        FailureCase{"SeparatorAfterTrailer", hex("AA 00 05 01 48 23 F0 55"), QtDebugMsg, "Header error",
            hex("00 05 01"), 0, 0},
        FailureCase{"SeparatorAfterTrailerOfSecondMessage", hex("AA 00 05 01 F0 05 02 CE 45 F0 55"), QtDebugMsg,
            "Header error", hex("00 05 01 05 02"), 0, 1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Brings an unfinished frame exactly to its limit and then one byte over it, so a stream without a
// stop byte cannot make the buffer grow without end.
TEST(WrapperTest, OpenFrameIsCapped)
{
    Wrapper wrapper;
    Recorder recorder(wrapper);
    // Two separators count towards the cap like bytes.
    const QByteArray filler(Wrapper::MaxFrameBytes - 7, '\x01');
    wrapper.bytesReceived(hex("AA 00 05 01 F0 05 01 F0"));
    // Fed in two calls, so the count has to carry over from one to the next.
    wrapper.bytesReceived(filler.left(1000));
    wrapper.bytesReceived(filler.mid(1000));
    EXPECT_TRUE(recorder.events.isEmpty());

    // One byte more abandons the frame; the rest until a start byte is stray.
    wrapper.bytesReceived(hex("02 03 55"));
    ASSERT_EQ(recorder.events.size(), 1);
    EXPECT_EQ(recorder.events.at(0).kind, Recorder::Lonely);
    // The two separators counted towards the limit but are not part of the reported bytes, hence
    // the 2.
    EXPECT_EQ(recorder.events.at(0).bytes.size(), Wrapper::MaxFrameBytes - 2);
    EXPECT_TRUE(recorder.events.at(0).bytes.startsWith(hex("00 05 01 05 01 01")));

    wrapper.bytesReceived(hex("AA 00 05 01 48 23 55"));
    ASSERT_EQ(recorder.events.size(), 3);
    // The byte that went over the limit belongs to the stray bytes, and is not lost as the one
    // after a broken escape is.
    EXPECT_EQ(recorder.events.at(1).bytes, hex("02 03 55"));
    EXPECT_EQ(recorder.events.at(2).kind, Recorder::PacketReceived);
}

TEST(WrapperTest, FrameJustBelowTheCapIsDecoded)
{
    // One header byte, two identifier bytes and two CRC bytes come on top, so the unescaped frame
    // is one byte short of the cap.
    const QByteArray content(Wrapper::MaxFrameBytes - 6, '\x01');
    const Packet packet(Header(), {Message(Identifier(5, 1), content)});
    const QByteArray frame = frameOf(packet);
    Wrapper wrapper;
    wrapper.setBufferSize(Wrapper::MaxFrameBytes);
    Recorder recorder(wrapper);
    wrapper.bytesReceived(frame);
    ASSERT_EQ(recorder.events.size(), 1);
    ASSERT_EQ(recorder.events.at(0).kind, Recorder::PacketReceived);
    EXPECT_EQ(recorder.events.at(0).packet, packet);
}

// Separators add no bytes to the frame, but their positions have to be recorded, so they need a
// limit as well. Together with the 00 they exceed it by one; the single report shows that those
// left over outside the frame are ignored.
TEST(WrapperTest, SeparatorFloodIsCapped)
{
    Wrapper wrapper;
    Recorder recorder(wrapper);
    wrapper.bytesReceived(hex("AA 00"));
    const QByteArray separators(Wrapper::MaxFrameBytes, char(Wrapper::DelimiterByte));
    wrapper.bytesReceived(separators);
    ASSERT_EQ(recorder.events.size(), 1);
    EXPECT_EQ(recorder.events.at(0).bytes, hex("00"));
}

// A receiver may edit the packet it is given and call bytesReceived again from inside the signal.
// The nested bytes are handled before the rest of the outer call.
TEST(WrapperTest, ReceiverMayChangeThePacketAndFeedMoreBytes)
{
    Wrapper wrapper;
    QList<Packet> received;
    // Lets the nested feed happen once; without it each packet would feed another one and the
    // calls would never end.
    bool fed = false;
    QObject::connect(&wrapper, &Wrapper::packetReceived, [&](Packet& packet) {
        packet.editHeader().setSource(7);
        // Must come before the nested feed, or the inner packet would enter the list ahead of this
        // one.
        received.append(packet);
        if (!fed) {
            fed = true;
            // A complete frame and the beginning of another. The outer call continues with a start
            // byte, which abandons that beginning, so its own second frame is still decoded as the
            // third packet.
            wrapper.bytesReceived(hex("AA 00 FA 01 B7 20 55 AA 00"));
        }
    });
    wrapper.bytesReceived(hex("AA 00 05 01 48 23 55 AA 00 05 02 2B 13 55"));
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received.at(0).messages().at(0).identifier(), Identifier(5, 1));
    EXPECT_EQ(received.at(1).messages().at(0).identifier(), Identifier(0xFA, 1));
    EXPECT_EQ(received.at(2).messages().at(0).identifier(), Identifier(5, 2));
    EXPECT_EQ(received.at(0).header().source(), 7);
}

// Both directions share one object but not their state: a frame sent between two pieces of a
// received one must not change the open frame or its CRC.
TEST(WrapperTest, SendingLeavesReceivingAlone)
{
    Wrapper wrapper;
    Recorder recorder(wrapper);
    wrapper.bytesReceived(hex("AA 00 05"));
    // A default packet has neither header parts nor messages, which still makes a complete frame.
    wrapper.sendPacket(Packet());
    wrapper.bytesReceived(hex("01 48 23 55"));
    ASSERT_EQ(recorder.events.size(), 2);
    EXPECT_EQ(recorder.events.at(0).kind, Recorder::Sent);
    EXPECT_EQ(recorder.events.at(0).bytes, hex("AA 00 A5 AD E1 55"));
    EXPECT_EQ(recorder.events.at(1).kind, Recorder::PacketReceived);
}

// Received messages refer into their frame: what a receiver keeps (a packet,
// a message, a copy of a content) stays as it was while the framer goes on
// with the next frames, and outlives the framer itself.
TEST(WrapperTest, KeptContentsOutliveThePacketAndTheFramer)
{
    const Packet first = packetOf(Header(), {Message(Identifier(5, 1), hex("0A 0B 0C")), Message(Identifier(5, 2), {}),
                                             Message(Identifier(5, 3), hex("F0 55"))});
    const Packet next = packetOf(Header(), {Message(Identifier(6, 1), hex("01 02 03 04 05 06"))});
    Message kept;
    QByteArray keptContent;
    {
        Wrapper wrapper;
        QList<Packet> received;
        QObject::connect(&wrapper, &Wrapper::packetReceived, [&received](Packet& packet) { received.append(packet); });
        wrapper.bytesReceived(frameOf(first));
        ASSERT_EQ(received.size(), 1);
        kept = received.at(0).messages().at(2);
        keptContent = received.at(0).messages().at(0).content();
        // Drops the packet itself, so that the kept message and content are the last to refer to
        // its frame. The frames that follow would overwrite their bytes if the framer reused that
        // buffer.
        received.clear();
        for (int i = 0; i < 3; ++i)
            wrapper.bytesReceived(frameOf(next));
        ASSERT_EQ(received.size(), 3);
        EXPECT_EQ(received.at(2), next);
    }
    // The wrapper and the received packets are destroyed by now, so these values have to stand on
    // their own.
    EXPECT_EQ(kept.identifier(), Identifier(5, 3));
    EXPECT_EQ(kept.content(), hex("F0 55"));
    EXPECT_EQ(keptContent, hex("0A 0B 0C"));

    // A change to a copy leaves the message alone.
    QByteArray changed = kept.content();
    // Writing through a copy must make it detach first; otherwise the change would show up in the
    // message.
    changed[0] = 'x';
    changed.append("more");
    EXPECT_EQ(kept.content(), hex("F0 55"));
}

// Every content ends in a zero byte, as any QByteArray does, whichever
// message of the frame it is.
TEST(WrapperTest, ContentsAreTerminated)
{
    // Several messages in one frame matter here: behind the content 0A 0B the unescaped frame goes
    // on with the 05 of the next identifier, so a plain slice would not end in zero.
    const Packet packet = packetOf(Header(), {Message(Identifier(5, 1), hex("0A 0B")), Message(Identifier(5, 2), {}),
                                              Message(Identifier(5, 3), hex("0C")), Message(Identifier(5, 4), hex("0D 0E"))});
    Wrapper wrapper;
    Recorder recorder(wrapper);
    wrapper.bytesReceived(frameOf(packet));
    ASSERT_EQ(recorder.events.size(), 1);
    const Packet& received = recorder.events.at(0).packet;
    EXPECT_EQ(received, packet);
    // Reads one position past the content, which is valid just because of the terminator. The
    // empty content of the second message is covered too.
    for (const Message& message : received.messages())
        EXPECT_EQ(message.content().constData()[message.content().size()], '\0') << message.toString().toStdString();
}

// A frame's buffer is reused for the next frame; a short packet kept after a
// long frame does not hold on to the long frame's memory.
TEST(WrapperTest, KeptShortPacketDoesNotHoldALongFramesBuffer)
{
    const Packet longPacket = packetOf(Header(), {Message(Identifier(5, 1), QByteArray(1024 * 1024, '\x01'))});
    const Packet shortPacket = packetOf(Header(), {Message(Identifier(5, 2), hex("01 02 03"))});
    Wrapper wrapper;
    QList<Packet> received;
    QObject::connect(&wrapper, &Wrapper::packetReceived, [&received](Packet& packet) {
        // Leaves the long packet out of the list, so nothing in the test keeps its buffer alive
        // and the framer is free to use it again for the short frame.
        if (packet.size() < 100)
            received.append(packet);
    });
    wrapper.bytesReceived(frameOf(longPacket) + frameOf(shortPacket));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0), shortPacket);
    // Three bytes of content may come with some spare room, but not with the megabyte that the
    // frame before them needed.
    EXPECT_LT(received.at(0).messages().at(0).content().capacity(), 4096);
}
