/*
 * Checks which interfaces a router hands a packet to, and what it changes in the packet on the
 * way. A test emits packetOutput on one node, as if that node had received something, and then
 * looks at what the other nodes have stored. Delivery happens within the emit, so the lists can be
 * read right after it. The fixture serves endpoint 2 by a, 3 by b and 1 by d; tests add further
 * nodes when they need several endpoints on one interface, a takeover or a destroyed target.
 */
#include <QPointer>
#include <functional>
#include <kelnetqt/Router.h>

#include <gtest/gtest.h>

using namespace kelnetqt;

namespace {

// A node that keeps every packet handed to it.
class Node : public Interface
{
public:
    // The endpoints given here are what addInterface goes by when it is called without a list of
    // its own.
    explicit Node(const QList<quint8>& endpoints = {}) { setEndpoints(endpoints); }
    void packetInput(const Packet& packet) override
    {
        // Stored before the callback runs, so the delivery counts even when the callback destroys
        // another node.
        received.append(packet);
        if (onInput)
            onInput();
    }
    QList<Packet> received;
    // Optional hook for a test to act in the middle of a delivery; empty by default, hence the
    // check before the call.
    std::function<void()> onInput;
};

// The destinations are set on the header alone, without a routing part, so such a packet can be
// passed on as it is.
Packet packetTo(const QList<quint8>& destinations)
{
    Header header;
    header.setDestinations(destinations);
    return Packet(header, {Message(Identifier(1, 2), QByteArray("abc"))});
}

// The destinations sit in a routing part that is switched on. The router has to rewrite that part
// for each target, which calls for copies.
Packet routedPacket(quint8 source, const QList<quint8>& destinations, quint8 hops)
{
    Routing routing(source, destinations);
    routing.setHops(hops);
    Header header;
    header.setRouting(routing, true);
    return Packet(header, {Message(Identifier(1, 2), QByteArray("abc"))});
}

struct RouterTest : ::testing::Test
{
    // Declared before the nodes and therefore destroyed after them, so the router sees its
    // interfaces go away at the end of each test.
    Router router;
    Node a{{2}};
    Node b{{3}};
    Node d{{1}};

    void SetUp() override
    {
        router.addInterface(&a);
        router.addInterface(&b);
        router.addInterface(&d);
    }
};

TEST_F(RouterTest, PacketWithoutDestinationGoesToDefaultInterfaceOnly)
{
    const Packet packet = packetTo({});
    emit a.packetOutput(packet);
    // Without a default interface a packet that names no destination is dropped.
    EXPECT_TRUE(d.received.isEmpty()) << "no default interface set";

    router.setDefaultInterface(&d);
    emit a.packetOutput(packet);
    ASSERT_EQ(d.received.size(), 1);
    EXPECT_EQ(d.received.first().id(), packet.id()) << "a packet without routing part is not copied";
    EXPECT_TRUE(b.received.isEmpty());
}

// The default serves packets that name no destination. Unknown ones such as 42 and 43 do not fall
// back to it; the packet is dropped.
TEST_F(RouterTest, DefaultInterfaceIsNotUsedWhenDestinationsMatchNothing)
{
    router.setDefaultInterface(&d);
    emit a.packetOutput(packetTo({42, 43}));
    EXPECT_TRUE(d.received.isEmpty());
    EXPECT_TRUE(b.received.isEmpty());
}

TEST_F(RouterTest, PacketNeverGoesBackToItsSender)
{
    // The sender is also the default interface, so the three packets below try each way back: by
    // header destination, as the default, and by routing part.
    router.setDefaultInterface(&a);
    emit a.packetOutput(packetTo({2}));
    emit a.packetOutput(packetTo({}));
    emit a.packetOutput(routedPacket(9, {2}, 0));
    EXPECT_TRUE(a.received.isEmpty());

    // The sender's own endpoint 2 is left out while 3 is still served, so one excluded destination
    // does not stop the others.
    emit a.packetOutput(packetTo({2, 3}));
    EXPECT_TRUE(a.received.isEmpty());
    EXPECT_EQ(b.received.size(), 1);
}

// Deliveries are counted per interface, not per destination, and repeated destinations such as the
// second 4 add nothing.
TEST_F(RouterTest, DestinationsServedByOneInterfaceGiveOneDelivery)
{
    Node c;
    router.addInterface({4, 5}, &c);
    emit a.packetOutput(packetTo({4, 5, 4}));
    EXPECT_EQ(c.received.size(), 1);

    // In-memory and routing destinations together.
    Packet packet = routedPacket(9, {5, 4}, 0);
    packet.editHeader().setDestinations({4});
    emit a.packetOutput(packet);
    // One more than before, although endpoint 4 is named both in the header and in the routing
    // part.
    EXPECT_EQ(c.received.size(), 2);
}

TEST_F(RouterTest, RoutedPacketIsCopiedPerTargetWithItsOwnRoutingBlock)
{
    Node c;
    router.addInterface({6, 7}, &c);

    // The flag bit can only come from the wire: read a block whose byte A
    // carries it (flag, hops 3, three destinations).
    Routing received;
    // 0xb3 is 1011 0011 in bits: the flag on top, then 011 for three hops, then 0011 for three
    // destinations. The source 9 follows, then the destinations 3, 7 and 6.
    ASSERT_TRUE(received.fromBinary(QByteArray::fromHex("b309030706"), nullptr));
    Header header;
    header.setRouting(received, true);
    header.setSequence(77, true);
    const Packet packet(header, {Message(Identifier(1, 2), "x"), Message(Identifier(1, 3), "y")});

    emit a.packetOutput(packet);
    ASSERT_EQ(b.received.size(), 1);
    ASSERT_EQ(c.received.size(), 1);
    const Packet& toB = b.received.first();
    const Packet& toC = c.received.first();
    // Both targets need different routing blocks, so neither may get the original nor share a copy
    // with the other. New ids show that these are separate packets.
    EXPECT_NE(toB.id(), packet.id());
    EXPECT_NE(toC.id(), packet.id());
    EXPECT_NE(toB.id(), toC.id());

    EXPECT_EQ(toB.header().routing().destinations(), QList<quint8>({3}));
    // Each copy names the endpoints its target serves, in the order of the received block: 7
    // before 6, although c was registered with 6 first.
    EXPECT_EQ(toC.header().routing().destinations(), QList<quint8>({7, 6}));
    for (const Packet& copy : {toB, toC}) {
        EXPECT_TRUE(copy.header().hasRouting());
        EXPECT_EQ(copy.header().routing().hops(), 4);
        EXPECT_EQ(copy.header().routing().source(), 9);
        EXPECT_EQ(quint8(copy.header().routing().toBinary(nullptr).at(0)) & 0x80, 0) << "flag bit cleared";
        // What lies outside the routing part must survive the copying: here the sequence number
        // and the messages.
        EXPECT_EQ(copy.header().sequence(), 77);
        EXPECT_EQ(copy.messages(), packet.messages());
    }
    EXPECT_EQ(packet.header().routing(), received) << "the received packet is left alone";
}

// The hop count stops at 7, the largest value its three bits can hold; adding one more would wrap
// it to 0. A packet arriving with 7 is still delivered.
TEST_F(RouterTest, HopsGrowByOneUpToSeven)
{
    const struct
    {
        quint8 arriving;
        quint8 leaving;
    } cases[] = {{0, 1}, {3, 4}, {6, 7}, {7, 7}};
    for (const auto& c : cases) {
        b.received.clear();
        emit a.packetOutput(routedPacket(9, {2, 3}, c.arriving));
        ASSERT_EQ(b.received.size(), 1);
        EXPECT_EQ(b.received.first().header().routing().hops(), c.leaving) << int(c.arriving);
        // Endpoint 2 belongs to the sender, so it is taken out of the forwarded block and b sees
        // just its own 3.
        EXPECT_EQ(b.received.first().header().routing().destinations(), QList<quint8>({3}));
    }
}

// Endpoints are taken over one at a time: x loses 5 to y but keeps 8, and stays connected as a
// source of packets.
TEST_F(RouterTest, LaterInterfaceTakesOverAnEndpoint)
{
    Node x;
    Node y;
    router.addInterface({5, 8}, &x);
    router.addInterface(5, &y);

    emit a.packetOutput(packetTo({5}));
    EXPECT_TRUE(x.received.isEmpty());
    EXPECT_EQ(y.received.size(), 1);

    emit a.packetOutput(packetTo({8}));
    EXPECT_EQ(x.received.size(), 1) << "other entries of the first interface remain";

    emit x.packetOutput(packetTo({3}));
    EXPECT_EQ(b.received.size(), 1) << "the first interface's packets are still routed";
}

// Whether the endpoints come from the node or from a list, adding a again must not connect it a
// second time. Otherwise one emit would reach b more than once.
TEST_F(RouterTest, InterfaceAddedTwiceIsRoutedOnce)
{
    router.addInterface(&a);
    router.addInterface({2}, &a);
    emit a.packetOutput(packetTo({3}));
    EXPECT_EQ(b.received.size(), 1);
}

TEST_F(RouterTest, DestroyedInterfacesAreSkipped)
{
    auto* link = new Node;
    router.addInterface(7, link);
    auto* fallback = new Node;
    router.addInterface(fallback);
    router.setDefaultInterface(fallback);
    // Both nodes go away without the router being told, one while it serves endpoint 7 and the
    // other while it is the default. The three emits below must find neither of them.
    delete link;
    delete fallback;

    emit a.packetOutput(packetTo({7}));
    emit a.packetOutput(packetTo({}));
    emit a.packetOutput(routedPacket(9, {7}, 0));

    // A target destroyed by the delivery to another target of the same packet.
    auto* doomed = new Node;
    router.addInterface(8, doomed);
    QPointer<Node> guard(doomed);
    // The guard makes the second call harmless: once the node is gone it yields null, and deleting
    // null does nothing.
    b.onInput = [&guard] { delete guard.data(); };
    emit a.packetOutput(packetTo({3, 8}));
    // The same two destinations in reverse order, now with the node for 8 already destroyed. b
    // must still be served.
    emit a.packetOutput(packetTo({8, 3}));
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(b.received.size(), 2);
}

} // namespace
