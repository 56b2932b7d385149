// Receiving builds no QObject: a received message never makes a watcher, and
// nothing else on the way from bytes to a family needs one.

#include <QObject>

#include <gtest/gtest.h>

#include "Frames.h"
#include "TestFamily.h"
#include "TwoStacks.h"

// Qt's hook table, which tools use to learn of every QObject made (index 3:
// a function called with each new object).
extern quintptr qtHookData[];

using namespace kelnetqt;

namespace {

constexpr int AddQObjectHook = 3;
int objectsMade = 0;

void countObject(QObject*)
{
    ++objectsMade;
}

// Counts the QObjects made while it lives.
class ObjectCounter
{
public:
    ObjectCounter()
        : m_previous(qtHookData[AddQObjectHook])
    {
        objectsMade = 0;
        qtHookData[AddQObjectHook] = reinterpret_cast<quintptr>(&countObject);
    }
    ~ObjectCounter() { qtHookData[AddQObjectHook] = m_previous; }

private:
    quintptr m_previous;
};

TEST(ReceiveWithoutObjectsTest, FramesReachTheFamilyWithoutMakingAnyQObject)
{
    kelnettest::TwoStacks stacks;
    kelnettest::TestFamily family(42);
    stacks.app.dispatcher.addFamily(&family);

    QList<Packet> packets;
    for (int i = 0; i < 100; ++i) {
        Header header;
        header.setSequence(quint16(i));
        packets.append(Packet(header, {Message(Identifier(42, 1), QByteArray(16, char(i))),
                                       Message(Identifier(42, 2), "second")}));
    }
    const QByteArray frames = kelnettest::frameOf(packets);

    {
        ObjectCounter counter;
        stacks.app.link.bytesReceived(frames);
        EXPECT_EQ(objectsMade, 0);
    }
    ASSERT_EQ(family.received.size(), 200);

    // Sending still gives every message its watcher.
    ObjectCounter counter;
    const MessageWatcher::Ptr watcher = family.send(1, "out");
    EXPECT_FALSE(watcher.isNull());
    EXPECT_EQ(objectsMade, 1);
}

} // namespace
