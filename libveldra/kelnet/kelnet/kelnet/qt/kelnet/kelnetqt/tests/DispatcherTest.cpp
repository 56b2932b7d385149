/*
 * Checks how a dispatcher ties message families, header templates and a request tracker together.
 * On the way out a family's send becomes a packet whose header is generated from the template of
 * the given id, and packetOutput hands it on, through the tracker if one is set. On the way in
 * packetInput passes each message to the family registered for its id. The fixture registers one
 * family with id 7 at endpoint 1 and collects what is sent. Several tests destroy a family, a
 * dispatcher or a tracker while its partners live on, and check that nothing still points at it.
 */
#include <QPointer>
#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/HeaderGenerator.h>
#include <kelnetqt/RequestTracker.h>

#include <gtest/gtest.h>

#include "FakeTime.h"
#include "TestFamily.h"

using namespace kelnetqt;
using kelnettest::TestFamily;

namespace {

struct DispatcherTest : ::testing::Test
{
    // Comes before the dispatcher so that the timestamps it generates follow the simulated clock.
    FakeTimerEngine* engine = kelnettest::installFakeTimerEngine();
    GlobalDispatcher dispatcher;
    TestFamily family{7};
    QList<Packet> sent;

    void SetUp() override
    {
        dispatcher.setEndpoint(1);
        dispatcher.addFamily(&family);
        QObject::connect(&dispatcher, &Interface::packetOutput,
                         [this](const Packet& packet) { sent.append(packet); });
    }

    HeaderGenerator& headers() { return *dispatcher.headerGenerator(); }

    // Returns the header of the packet just sent. ASSERT macros cannot be used in a function that
    // returns a value, so an empty list is reported and answered with a default header instead of
    // calling last() on it.
    Header sendThrough(int headerId, const Header::OverrideFunc& overrideFunc = {})
    {
        family.send(1, "payload", headerId, overrideFunc);
        EXPECT_FALSE(sent.isEmpty());
        return sent.isEmpty() ? Header() : sent.last().header();
    }
};

TEST_F(DispatcherTest, EachMessageLeavesInAPacketOfItsOwnWithTheTemplateHeader)
{
    // A reference to the stored template: what is set here shapes each later message sent with
    // header id 0, which send uses when no id is given.
    Header& header = headers().editHeader(0);
    header.setPriority(Header::High, true);
    header.setRouting(Routing(1, 6), true);
    header.setDestinations({6});
    header.setTracking(Tracking(1500, true));

    family.send(1, "one");
    family.send(2, "two");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_NE(sent[0].id(), sent[1].id());
    for (const Packet& packet : sent) {
        ASSERT_EQ(packet.messages().size(), 1);
        // Header equality covers the format and the parts that are switched on, so destinations,
        // tracking and source need checks of their own.
        EXPECT_EQ(packet.header(), header);
        EXPECT_EQ(packet.header().destinations(), QList<quint8>({6}));
        EXPECT_EQ(packet.header().tracking(), Tracking(1500, true));
        EXPECT_EQ(packet.header().source(), 1) << "the dispatcher's endpoint";
    }
    EXPECT_EQ(sent[1].messages().first(), Message(Identifier(7, 2), "two"));
}

TEST_F(DispatcherTest, UnknownHeaderIdGivesAHeaderWithoutOptionalParts)
{
    headers().editHeader(0).setSequence(0, true);
    // Id 3 has no template yet. It must not borrow the sequence part of template 0.
    EXPECT_EQ(sendThrough(3).format(), 0);
    EXPECT_EQ(headers().editHeader(3).format(), 0) << "the template is made as a default header";
}

TEST_F(DispatcherTest, SequenceCounterIsSharedByAllTemplatesAndWraps)
{
    headers().editHeader(0).setSequence(0, true);
    headers().editHeader(1).setSequence(0, true);
    // Template 2 has a timestamp but no sequence, to show that sending through it leaves the
    // counter at 42.
    headers().editHeader(2).setTimestamp(Timestamp(0), true);
    headers().setNextSequenceId(41);

    EXPECT_EQ(sendThrough(0).sequence(), 41);
    EXPECT_FALSE(sendThrough(2).hasSequence());
    EXPECT_EQ(sendThrough(1).sequence(), 42) << "a header without sequence uses up no number";

    // The counter has 16 bits, so 65535 is followed by 0, even when the next packet uses another
    // template.
    headers().setNextSequenceId(65535);
    EXPECT_EQ(sendThrough(1).sequence(), 65535);
    EXPECT_EQ(sendThrough(0).sequence(), 0);
    EXPECT_EQ(headers().editHeader(0).sequence(), 0) << "the template itself is not changed";
}

TEST_F(DispatcherTest, TimestampCountsFromTheGivenCurrentTimestamp)
{
    headers().editHeader(0).setTimestamp(Timestamp(0), true);
    // 30 ms of simulated time since the dispatcher was built make 30000 microseconds.
    engine->timeElapsed(30, 10);
    EXPECT_EQ(sendThrough(0).timestamp().microSeconds(), 30000u);

    headers().setCurrentTimestamp(1000000);
    EXPECT_EQ(sendThrough(0).timestamp().microSeconds(), 1000000u);
    engine->timeElapsed(5, 1);
    EXPECT_EQ(sendThrough(0).timestamp().microSeconds(), 1005000u);

    // Kept to 40 bits: the count wraps.
    headers().setCurrentTimestamp((quint64(1) << 40) - 1000);
    // The count starts 1000 below 2^40 and gains 3000, which passes the limit by 2000.
    engine->timeElapsed(3, 1);
    EXPECT_EQ(sendThrough(0).timestamp().microSeconds(), 2000u);
}

TEST_F(DispatcherTest, OverrideFunctionRunsLastOnTheGeneratedHeader)
{
    headers().editHeader(0).setSequence(0, true);
    headers().setNextSequenceId(9);
    quint16 seenSequence = 0;
    quint8 seenSource = 0;
    // The function sees the sequence and the source already filled in, so it can use them or
    // replace them. It works on the generated header, and the template keeps its Low priority.
    const Header header = sendThrough(0, [&](Header& h) {
        seenSequence = h.sequence();
        seenSource = h.source();
        h.setSource(42);
        h.setPriority(Header::Urgent, true);
    });
    EXPECT_EQ(seenSequence, 9);
    EXPECT_EQ(seenSource, 1);
    EXPECT_EQ(header.source(), 42) << "the override wins over the dispatcher's endpoint";
    EXPECT_EQ(header.priority(), Header::Urgent);
    EXPECT_EQ(headers().editHeader(0).priority(), Header::Low);
}

TEST_F(DispatcherTest, SendPacketGivesTheCallersPacketItsHeader)
{
    headers().editHeader(5).setSequence(0, true);
    // Two messages in one packet: unlike a family's send, sendPacket does not split them.
    Packet packet(Header(), {Message(Identifier(7, 1), "a"), Message(Identifier(7, 2), "b")});
    dispatcher.sendPacket(packet, 5);
    ASSERT_EQ(sent.size(), 1);
    // The same id shows that the caller's packet itself went out. The generated header is also
    // written back into it, so the caller can read the sequence it was given.
    EXPECT_EQ(sent.first().id(), packet.id());
    EXPECT_TRUE(packet.header().hasSequence());
    EXPECT_EQ(packet.messages().size(), 2);
}

TEST_F(DispatcherTest, ReceivedMessagesGoToTheFamilyOfTheirId)
{
    // Never added to the dispatcher, so the message for id 99 finds no receiver and is passed over
    // without holding up the one after it.
    TestFamily other(99);
    const Packet packet(Header(), {Message(Identifier(7, 1), "a"), Message(Identifier(99, 1), "b"),
                                   Message(Identifier(7, 2), "c")});
    dispatcher.packetInput(packet);
    ASSERT_EQ(family.received.size(), 2);
    EXPECT_EQ(family.received[0].message.content(), "a");
    EXPECT_EQ(family.received[1].message.content(), "c");
    EXPECT_EQ(other.count, 0u);

    // A second family with the same id takes over receiving; the first still sends.
    TestFamily replacement(7);
    dispatcher.addFamily(&replacement);
    dispatcher.packetInput(packet);
    EXPECT_EQ(family.received.size(), 2);
    EXPECT_EQ(replacement.received.size(), 2);
    family.send(1);
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(DispatcherTest, DestroyedFamilyNoLongerReceives)
{
    auto* gone = new TestFamily(12);
    dispatcher.addFamily(gone);
    EXPECT_TRUE(dispatcher.families().contains(12));
    // Deleted while still registered: the dispatcher has to drop its entry by itself, or the
    // packet below would reach a dead object.
    delete gone;
    EXPECT_FALSE(dispatcher.families().contains(12));
    dispatcher.packetInput(Packet(Header(), {Message(Identifier(12, 1), "a")}));
    EXPECT_EQ(dispatcher.messageName(Identifier(12, 1)).family(), "Unknown(0x0c)");
}

TEST_F(DispatcherTest, AddingAFamilyTwiceConnectsItOnce)
{
    // The fixture has already added this family. A second connection would send its message twice,
    // and the count below would be 2.
    dispatcher.addFamily(&family);
    dispatcher.addFamily(nullptr);
    family.send(1);
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(DispatcherTest, MessageReceivedOfEveryFamilyIsReemitted)
{
    QList<Serializable*> structures;
    QObject::connect(&dispatcher, &GlobalDispatcher::messageReceived,
                     [&structures](Serializable* structure) { structures.append(structure); });
    // Any Serializable serves here. The pointer is passed on as it is, so the address of the local
    // record is what arrives.
    Timestamp record(5);
    emit family.messageReceived(&record);
    EXPECT_EQ(structures, QList<Serializable*>({&record}));
}

TEST_F(DispatcherTest, MessageNamesComeFromTheFamily)
{
    // A registered family supplies both names. Without one, both ids are written in hex: 42
    // becomes 0x2a.
    const IdentifierText known = dispatcher.messageName(Identifier(7, 2));
    EXPECT_EQ(known.family(), "TestFamily7");
    EXPECT_EQ(known.message(), "Pong");
    EXPECT_EQ(known.join(), "TestFamily7:Pong");

    const IdentifierText unknown = dispatcher.messageName(Identifier(42, 7));
    EXPECT_EQ(unknown.family(), "Unknown(0x2a)");
    EXPECT_EQ(unknown.message(), "Unknown(0x07)");
}

TEST_F(DispatcherTest, FamiliesShareTheDispatchersVersionTable)
{
    // The family holds a pointer to the dispatcher's table, not a copy, so the edits below reach
    // it without adding it again.
    EXPECT_EQ(family.versions(), &dispatcher.familiesVersions());
    EXPECT_EQ(dispatcher.familiesVersions().version(1, 2), 2) << "undefined entries give the default";

    // 257 is 0x101, whose low 8 bits are 1, so this sets the entry of family 1.
    dispatcher.editFamiliesVersion().setVersion(257, 3);
    EXPECT_EQ(family.versions()->version(1, 2), 3) << "only the low 8 bits of the id count";
    // Storing Undefined takes the entry back, and the caller's default of 2 applies again.
    dispatcher.editFamiliesVersion().setVersion(1, FamiliesVersion::Undefined);
    EXPECT_EQ(family.versions()->version(1, 2), 2);
}

TEST(GlobalDispatcherLifetimeTest, FamiliesOutlivingTheDispatcherLoseItsVersionTable)
{
    TestFamily replaced(7);
    TestFamily family(7);
    TestFamily elsewhere(8);
    // Declared outside the inner block so that it outlives the dispatcher created there.
    GlobalDispatcher other;
    {
        GlobalDispatcher dispatcher;
        dispatcher.addFamily(&replaced);
        dispatcher.addFamily(&family);
        dispatcher.addFamily(&elsewhere);
        // Moves this family's pointer to the table of the other dispatcher. The first dispatcher
        // must therefore clear only pointers that still lead to its own table when it is
        // destroyed.
        other.addFamily(&elsewhere);
        ASSERT_EQ(family.versions(), &dispatcher.familiesVersions());
    }
    EXPECT_EQ(family.versions(), nullptr);
    EXPECT_EQ(replaced.versions(), nullptr) << "a replaced family pointed at the table too";
    EXPECT_EQ(elsewhere.versions(), &other.familiesVersions()) << "added to another dispatcher since";
    family.send(1); // goes nowhere
}

TEST(FamiliesVersionTest, CopiesAreIndependentValues)
{
    FamiliesVersion first;
    first.setVersion(4, 8);
    FamiliesVersion second = first;
    second.setVersion(4, 9);
    EXPECT_EQ(first.version(4, 0), 8);
    EXPECT_EQ(second.version(4, 0), 9);
    // Read through the base class as well; family 5 has no entry, so the default 6 comes back.
    const SerializationVersion& asInterface = second;
    EXPECT_EQ(asInterface.version(5, 6), 6);
}

TEST_F(DispatcherTest, TrackerSeesAcknowledgementsAndSendsThePackets)
{
    {
        RequestTracker tracker;
        dispatcher.setTracker(&tracker);
        // Setting the same tracker again must not connect it twice, or the first packet below
        // would be sent twice.
        dispatcher.setTracker(&tracker);
        EXPECT_EQ(dispatcher.tracker(), &tracker);

        const MessageWatcher::Ptr watcher = family.send(1);
        EXPECT_EQ(sent.size(), 1) << "sent once through the tracker";
        EXPECT_TRUE(watcher->isFinished() && watcher->isSuccess()) << "nothing to acknowledge";

        // A sequence number and a required acknowledgement make the request stay pending until its
        // answer comes.
        Header& tracked = headers().editHeader(1);
        tracked.setSequence(0, true);
        tracked.setTracking(Tracking(Tracking::ValidForever, true));
        headers().setNextSequenceId(20);
        const MessageWatcher::Ptr request = family.send(1, {}, 1);
        EXPECT_EQ(tracker.pendingRequests().size(), 1);

        Header answer;
        // The acknowledgement names sequence 20 and source 0, since the request carried no routing
        // to take a source from.
        answer.setAck(Ack(20, 0), true);
        dispatcher.packetInput(Packet(answer, {Message(Identifier(7, 2), "r")}));
        EXPECT_TRUE(request->isFinished() && request->isSuccess());
        EXPECT_EQ(family.received.size(), 1) << "an acknowledging packet is dispatched too";

        dispatcher.setTracker(nullptr);
        family.send(1);
        EXPECT_EQ(sent.size(), 2);
        // Set again so that the tracker is destroyed while the dispatcher still uses it.
        dispatcher.setTracker(&tracker);
    }
    // The tracker is gone: packets leave directly, acknowledgements are ignored.
    EXPECT_EQ(dispatcher.tracker(), nullptr);
    const MessageWatcher::Ptr watcher = family.send(1);
    EXPECT_EQ(sent.size(), 3);
    // With no tracker, nobody reports the outcome, so the watcher stays unfinished even though the
    // packet has left.
    EXPECT_FALSE(watcher->isFinished());
    Header answer;
    answer.setAck(Ack(1, 0), true);
    dispatcher.packetInput(Packet(answer, {}));
}

} // namespace
