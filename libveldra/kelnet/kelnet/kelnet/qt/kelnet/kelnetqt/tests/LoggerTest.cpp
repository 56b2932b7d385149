/*
 * Writes packets through Logger and ExplicitLogger into files in a temporary directory, then
 * deframes those files to see what was stored. ExplicitLogger puts a definition packet for each
 * registered family in front, and these pass through the same filter and counters as ordinary
 * packets. With the two families of the fixture, expected counts are therefore often two higher
 * than the number of log calls. The file is read back after stop() or after another start() has
 * closed it.
 */
#include <QFile>
#include <QTemporaryDir>
#include <kelnetqt/ExplicitLogger.h>
#include <kelnetqt/Router.h>

#include <gtest/gtest.h>
#include <veldratest/FullDevice.h>
#include <veldratest/LogCapture.h>

#include "Frames.h"
#include "TestFamily.h"

using namespace kelnetqt;
using kelnettest::TestFamily;

namespace {

// A file that cannot be opened reads as empty, so callers see it as a wrong packet count.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The packets a framer finds in bytes, which must hold nothing else.
QList<Packet> readBack(const QByteArray& bytes)
{
    const kelnettest::Deframed deframed = kelnettest::deframe(bytes);
    EXPECT_EQ(deframed.corruptedFrames, 0);
    EXPECT_TRUE(deframed.strayBytes.isEmpty()) << deframed.strayBytes.toHex().constData();
    return deframed.packets;
}

Packet samplePacket(quint16 sequence, const QList<QByteArray>& contents)
{
    Header header;
    header.setSequence(sequence, true);
    // Made of the bytes 0x55 and 0xAA, which need escaping in a frame, so each sample packet
    // exercises that path.
    header.setTimestamp(Timestamp(0x55AA55AAull), true);
    header.setDestinations({4}); // in memory only
    QList<Message> messages;
    for (const QByteArray& content : contents)
        messages.append(Message(Identifier(3, 1), content));
    return Packet(header, messages);
}

// A definition packet has header format 0 and a single message with identifier (0xFF, 0xFF), whose
// content is the family's definition text in UTF-8.
bool isDefinitionOf(const Packet& packet, const TestFamily& family)
{
    return packet.header().format() == 0 && packet.messages().size() == 1
        && packet.messages().first().identifier() == Identifier(0xFF, 0xFF)
        && packet.messages().first().content() == family.definition().toUtf8();
}

// Members are destroyed in reverse order, so the logger goes before the families it refers to and
// the directory it writes into.
struct LoggerTest : ::testing::Test
{
    QTemporaryDir dir;
    TestFamily a{3};
    TestFamily b{5};
    ExplicitLogger logger;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The letter U (0x55) and the UTF-8 bytes 0xAA and 0xF0 are escaped in the frame.
        b.definitionText = QString::fromUtf8(R"({"id":5,"name":"Unit","version":2,"comment":"ª 😀"})");
        logger.addFamily(&a);
        logger.addFamily(&b);
    }

    QString path(const QString& name = QStringLiteral("flight.kvn")) const { return dir.filePath(name); }
};

TEST_F(LoggerTest, FileStartsWithOneDefinitionFramePerFamilyThenThePackets)
{
    const Packet one = samplePacket(1, {"\xAA\x55\xF0\xA5"});
    const Packet two = samplePacket(2, {"first", "second"});
    logger.start(path());
    ASSERT_TRUE(logger.isLogging());
    logger.log(one);
    logger.packetInput(two);
    logger.log(one); // logged twice, written twice
    logger.stop();
    EXPECT_FALSE(logger.isLogging());
    // Two definitions plus three packets.
    EXPECT_EQ(logger.stats().logged, 5u);

    const QByteArray bytes = readFile(path());
    // The frame opens with aa, then the header format 00, then the identifier ff ff of the
    // definition message.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("aa00ffff"))) << bytes.left(8).toHex().constData();
    // The 0xF0 in the emoji of b's definition and in both copies of the first packet may appear
    // only in escaped form; unescaped they would raise this count.
    EXPECT_EQ(bytes.count(char(0xF0)), 1) << "one raw separator: between the two messages of the second packet";

    const QList<Packet> packets = readBack(bytes);
    ASSERT_EQ(packets.size(), 5);
    EXPECT_TRUE(isDefinitionOf(packets[0], a));
    EXPECT_TRUE(isDefinitionOf(packets[1], b));
    EXPECT_EQ(packets[2], one);
    // Equality ignores destinations, so this holds although the sample was given destination 4 and
    // the packet read back has none.
    EXPECT_EQ(packets[3], two);
    EXPECT_EQ(packets[4], one);
    EXPECT_TRUE(packets[2].header().destinations().isEmpty()) << "in-memory parts are not written";
}

TEST_F(LoggerTest, DestroyedFamilyIsSkipped)
{
    auto* gone = new TestFamily(7);
    logger.addFamily(gone);
    EXPECT_EQ(logger.families().size(), 3);
    // Deleting the family is enough to drop it from the list; no removal call is made, and the
    // other two keep their order.
    delete gone;
    EXPECT_EQ(logger.families(), (QList<const FamilyDispatcher*>{&a, &b}));

    logger.start(path());
    logger.stop();
    const QList<Packet> packets = readBack(readFile(path()));
    ASSERT_EQ(packets.size(), 2);
    EXPECT_TRUE(isDefinitionOf(packets.at(0), a));
    EXPECT_TRUE(isDefinitionOf(packets.at(1), b));
}

TEST_F(LoggerTest, PlainLoggerWritesNoDefinitionsAndStartReplacesTheFile)
{
    Logger plain;
    const Packet packet = samplePacket(1, {"x"});
    plain.start(path());
    plain.log(packet);
    plain.log(packet);
    plain.stop();
    // Starting on the same path truncates the file, so the two packets of the first session
    // disappear.
    plain.start(path());
    plain.log(packet);
    plain.stop();
    const QList<Packet> packets = readBack(readFile(path()));
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(packets.first(), packet);
    // The counter runs on across sessions: 2 + 1 = 3, while the file holds one packet.
    EXPECT_EQ(plain.stats().logged, 3u);
}

TEST_F(LoggerTest, StartingAnotherFileClosesTheFirst)
{
    logger.start(path("one.kvn"));
    logger.log(samplePacket(1, {"x"}));
    // There is no stop() in between. Each file ends up with its own two definitions and one
    // packet, hence 3 in both.
    logger.start(path("two.kvn"));
    logger.log(samplePacket(2, {"y"}));
    logger.stop();
    EXPECT_EQ(readBack(readFile(path("one.kvn"))).size(), 3);
    EXPECT_EQ(readBack(readFile(path("two.kvn"))).size(), 3);
}

TEST_F(LoggerTest, PacketsWithoutAnOpenFileAreOnlyCounted)
{
    veldratest::LogCapture capture;
    logger.log(samplePacket(1, {"x"}));
    EXPECT_EQ(logger.stats().notLogging, 1u);

    // Opening fails because the parent folders do not exist. The definitions are still handed to
    // the log, which takes notLogging from 1 to 3.
    logger.start(dir.filePath("missing/folder/flight.kvn"));
    EXPECT_FALSE(logger.isLogging());
    EXPECT_EQ(logger.stats().notLogging, 3u) << "the two definitions were given while not logging";
    ASSERT_EQ(capture.entries().size(), 1);
    EXPECT_EQ(capture.entries().first().type, QtWarningMsg);
    EXPECT_TRUE(capture.texts().value(0).startsWith("Could not open log file:"));
    EXPECT_EQ(logger.stats().logged, 0u);
    }

TEST_F(LoggerTest, FilterDecidesWhatIsWritten)
{
    logger.setFilter([](const Packet& packet) {
        // The empty check must come first, since first() may not be called on an empty list.
        return packet.messages().isEmpty() || packet.messages().first().identifier() != Identifier(0xFF, 0xFF);
    });
    logger.start(path());
    logger.log(samplePacket(1, {"x"}));
    logger.stop();
    // Both definitions are rejected by the filter, which leaves only the sample packet in the
    // file.
    EXPECT_EQ(logger.stats().filteredOut, 2u);
    EXPECT_EQ(logger.stats().logged, 1u);
    EXPECT_EQ(readBack(readFile(path())).size(), 1);

    // An empty function removes the filter, so the definitions are written again.
    logger.setFilter({});
    logger.start(path());
    logger.stop();
    EXPECT_EQ(readBack(readFile(path())).size(), 2);
}

TEST_F(LoggerTest, FailedWritesWarnOnceAndAreNotCountedAsLogged)
{
    if (!veldratest::hasFullDevice())
        GTEST_SKIP() << "no /dev/full";
    veldratest::LogCapture capture;
    // This device opens normally but fails writes for lack of space, so isLogging() is true while
    // nothing gets stored.
    logger.start("/dev/full");
    ASSERT_TRUE(logger.isLogging());
    for (int i = 0; i < 3; ++i)
        logger.log(samplePacket(quint16(i), {"x"}));
    EXPECT_EQ(logger.stats().logged, 0u);
    // Two definitions and three packets fail, yet there is a single warning.
    EXPECT_EQ(capture.entries().size(), 1) << capture.texts().join('\n').toStdString();
    EXPECT_TRUE(capture.texts().value(0).startsWith("Could not write log file:"));
    logger.stop();

    // A good file afterwards counts again.
    logger.start(path());
    logger.log(samplePacket(9, {"x"}));
    logger.stop();
    // Two definitions and one packet; the failed writes before added nothing.
    EXPECT_EQ(logger.stats().logged, 3u);
    }

TEST_F(LoggerTest, LogsWhatTheRouterDeliversToIt)
{
    Router router;
    Logger plain;
    auto* sender = new Logger; // any node can emit packetOutput
    router.addInterface(1, sender);
    router.addInterface(9, &plain);
    plain.start(path());
    Packet packet = samplePacket(1, {"x"});
    // Replaces the sample's destination 4 with 9, the number under which the plain logger was
    // added to the router.
    packet.editHeader().setDestinations({9});
    emit sender->packetOutput(packet);
    plain.stop();
    delete sender;
    EXPECT_EQ(plain.stats().logged, 1u);
    EXPECT_EQ(readBack(readFile(path())).size(), 1);
}

} // namespace
