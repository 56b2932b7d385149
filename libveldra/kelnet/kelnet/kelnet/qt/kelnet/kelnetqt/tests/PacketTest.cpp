/*
 * Checks that Packet is a handle: copies share header, messages and id, while building one from
 * parts gives a new id. Equality is a separate matter, comparing the sequence number and messages
 * but neither the id nor the source. The tests also cover size, transport in a QVariant and id
 * allocation from several threads.
 */
#include <kelnetqt/Packet.h>

#include <QSet>
#include <gtest/gtest.h>
#include <veldratest/QtPrinters.h>

#include <thread>
#include <vector>

using namespace kelnetqt;

TEST(PacketTest, CopiesAreTheSamePacket)
{
    Packet packet;
    Packet copy = packet;
    // Changes made through the copy are looked up in the first packet below, which is never
    // modified directly.
    copy.addMessage(Message(Identifier(3, 4), QByteArray("xy")));
    copy.editHeader().setSequence(9);
    EXPECT_EQ(packet.id(), copy.id());
    ASSERT_EQ(packet.messages().size(), 1);
    EXPECT_EQ(packet.messages().at(0).identifier(), Identifier(3, 4));
    EXPECT_EQ(packet.header().sequence(), 9);

    Header header;
    header.setPriority(Header::High);
    copy.setHeader(header);
    EXPECT_EQ(packet.header(), header);
}

TEST(PacketTest, NewPacketsTakeNewIds)
{
    Packet first;
    // Same header and messages but a new id, so the two are equal without being the same packet.
    const Packet rebuilt(first.header(), first.messages());
    EXPECT_NE(rebuilt.id(), first.id());
    EXPECT_EQ(rebuilt, first);

    Packet assigned;
    const quint64 before = assigned.id();
    // Assignment makes this a handle to the other packet, and the id it had before is given up.
    assigned = first;
    EXPECT_EQ(assigned.id(), first.id());
    EXPECT_NE(before, first.id());
}

TEST(PacketTest, MessagesAreSharedWithTheGivenList)
{
    const Message message(Identifier(1, 2), QByteArray("a"));
    const Packet packet(Header(), {message});
    Message inPacket = packet.messages().at(0);
    // The message taken from the packet still shares its block with the one given to the
    // constructor, so this read changes both.
    ASSERT_TRUE(inPacket.fromBinary(QByteArray::fromHex("09 09"), nullptr));
    EXPECT_EQ(message.identifier(), Identifier(9, 9));
    EXPECT_EQ(message.watcher(), packet.messages().at(0).watcher());
}

TEST(PacketTest, SizeAndEquality)
{
    Header header;
    header.setTimestamp(Timestamp(1));
    header.setSequence(2);
    Packet packet(header, {Message(Identifier(1, 1), QByteArray(10, 'a')), Message(Identifier(1, 2), {})});
    // The header takes 8 bytes with timestamp and sequence set; the messages take 2 + 10 and 2 +
    // 0, as each identifier is two bytes.
    EXPECT_EQ(packet.size(), 8 + 12 + 2);

    Packet other(header, {Message(Identifier(1, 1), QByteArray(10, 'a'))});
    EXPECT_NE(packet, other);
    other.addMessage(Message(Identifier(1, 2), {}));
    EXPECT_EQ(packet, other);
    other.editHeader().setSource(7); // in memory only
    EXPECT_EQ(packet, other);
    other.editHeader().setSequence(3);
    EXPECT_NE(packet, other);
}

TEST(PacketTest, TravelsThroughQVariant)
{
    EXPECT_EQ(QMetaType::fromName("kelnetqt::Packet"), QMetaType::fromType<Packet>());
    const Packet packet;
    const QVariant variant = QVariant::fromValue(packet);
    // The same id shows that the variant carries a handle to this packet, not a rebuilt one.
    EXPECT_EQ(variant.value<Packet>().id(), packet.id());
}

TEST(PacketTest, IdsAreUniqueAcrossThreads)
{
    constexpr int threadCount = 8;
    constexpr int perThread = 5000;
    // One list per thread, created beforehand, so the threads share nothing here but the source of
    // ids.
    std::vector<std::vector<quint64>> ids(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&ids, t] {
            ids[t].reserve(perThread);
            for (int i = 0; i < perThread; ++i) {
                // Both constructors that take an id.
                if (i % 2)
                    ids[t].push_back(Packet().id());
                else
                    ids[t].push_back(Packet(Header(), {}).id());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    QSet<quint64> unique;
    for (const auto& list : ids)
        for (quint64 id : list)
            unique.insert(id);
    // A set drops duplicates, so one repeated id would leave fewer than 8 * 5000 = 40000 entries.
    EXPECT_EQ(unique.size(), threadCount * perThread);
}
