/*
 * Checks how identifiers and messages turn into bytes and text and back, and how copies of a
 * message behave as handles to one shared block. That block also leads to the message's watcher, a
 * QObject that reports success or failure and is created on first request. Equality compares
 * identifier and content, whereas the watcher tells whether two messages share a block.
 */
#include <kelnetqt/IdentifierText.h>
#include <kelnetqt/Message.h>

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include <veldratest/QtPrinters.h>

using namespace kelnetqt;

TEST(IdentifierTest, BinaryAndText)
{
    const Identifier identifier(250, 2);
    EXPECT_EQ(identifier.toBinary(nullptr), QByteArray::fromHex("FA 02"));
    EXPECT_EQ(identifier.toString(), QStringLiteral("(0xfa, 0x02)"));
    EXPECT_EQ(Identifier().toString(), QStringLiteral("(0x00, 0x00)"));
    Identifier read;
    // An identifier needs two bytes, so a single one is refused.
    EXPECT_FALSE(read.fromBinary(QByteArray::fromHex("FA"), nullptr));
    ASSERT_TRUE(read.fromBinary(QByteArray::fromHex("FA 02"), nullptr));
    EXPECT_EQ(read, identifier);
    EXPECT_NE(read, Identifier(250, 3));
}

TEST(IdentifierTextTest, Join)
{
    // Each missing part is replaced by Unknown on its own side of the colon.
    EXPECT_EQ(IdentifierText().join(), QStringLiteral("Unknown:Unknown"));
    EXPECT_EQ(IdentifierText(QStringLiteral("IdentificationFamily"), QStringLiteral("DeviceInfo")).join(),
        QStringLiteral("IdentificationFamily:DeviceInfo"));
}

TEST(MessageTest, BinaryFormHasNoLength)
{
    const Message message(Identifier(250, 2), QByteArray::fromHex("01 0A"));
    EXPECT_EQ(message.toBinary(nullptr), QByteArray::fromHex("FA 02 01 0A"));
    // Two identifier bytes plus two content bytes. No length is stored, so a reader needs the end
    // of the message from outside.
    EXPECT_EQ(message.size(), 4);
    EXPECT_EQ(message.toString(), QStringLiteral("Message: (0xfa, 0x02), 01:0a"));
    EXPECT_EQ(Message(Identifier(1, 2), {}).toString(), QStringLiteral("Message: (0x01, 0x02), "));
}

TEST(MessageTest, ReadingTakesEveryRemainingByte)
{
    Message empty;
    // Two bytes are the shortest valid message: an identifier with empty content.
    ASSERT_TRUE(empty.fromBinary(QByteArray::fromHex("FA 02"), nullptr));
    EXPECT_EQ(empty.identifier(), Identifier(250, 2));
    EXPECT_TRUE(empty.content().isEmpty());

    const QByteArray big = QByteArray(10000, 'x');
    Message large;
    ASSERT_TRUE(large.fromBinary(QByteArray::fromHex("01 02") + big, nullptr));
    EXPECT_EQ(large.content(), big);

    Message tooShort;
    EXPECT_FALSE(tooShort.fromBinary(QByteArray::fromHex("FA"), nullptr));
}

TEST(MessageTest, CopiesShareOneBlock)
{
    Message original(Identifier(1, 1), QByteArray("abc"));
    Message copy = original;
    // Reading into the copy writes through to the shared block, so the original changes too. Code
    // that needs an independent message must build a new one.
    ASSERT_TRUE(copy.fromBinary(QByteArray::fromHex("05 06 07"), nullptr));
    EXPECT_EQ(original.identifier(), Identifier(5, 6));
    EXPECT_EQ(original.content(), QByteArray::fromHex("07"));
    EXPECT_EQ(original.watcher(), copy.watcher());

    // Equal values in different blocks are equal; their watchers differ.
    const Message twin(Identifier(5, 6), QByteArray::fromHex("07"));
    EXPECT_EQ(twin, original);
    EXPECT_NE(twin.watcher(), original.watcher());
    EXPECT_NE(twin, Message(Identifier(5, 6), QByteArray::fromHex("08")));
}

TEST(MessageTest, WatcherOutlivesTheMessage)
{
    MessageWatcher::Ptr watcher;
    {
        const Message message(Identifier(1, 1), {});
        watcher = message.watcher();
        EXPECT_FALSE(watcher->isFinished());
        // With no QObject parent, nothing but the shared pointers decides how long the watcher
        // lives.
        EXPECT_EQ(watcher->parent(), nullptr);
    }
    // A spy records only signals emitted after it is created, so it has to come before
    // setFinished.
    QSignalSpy success(watcher.data(), &MessageWatcher::success);
    watcher->setFinished(true);
    EXPECT_TRUE(watcher->isFinished());
    EXPECT_TRUE(watcher->isSuccess());
    EXPECT_EQ(success.count(), 1);
}

TEST(MessageWatcherTest, EveryCallEmits)
{
    MessageWatcher watcher;
    QSignalSpy failure(&watcher, &MessageWatcher::failure);
    QSignalSpy success(&watcher, &MessageWatcher::success);
    // Repeating the same result is not suppressed: two calls give two failure signals.
    watcher.setFinished(false);
    watcher.setFinished(false);
    EXPECT_EQ(failure.count(), 2);
    EXPECT_EQ(success.count(), 0);
    EXPECT_TRUE(watcher.isFinished());
    EXPECT_FALSE(watcher.isSuccess());
}

TEST(MessageTest, WatcherIsMadeOnFirstUseAndSharedAcrossThreads)
{
    // Many threads ask for the watcher of one message at once: all get the
    // same one.
    for (int round = 0; round < 50; ++round) {
        // Each round needs a new message, because the race is over the first request and a message
        // has that only once.
        const Message message(Identifier(1, 2), "x");
        const Message copy = message;
        // Sized in advance so that each thread writes to its own slot, without a lock and without
        // the vector reallocating.
        std::vector<MessageWatcher::Ptr> seen(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i, &copy] { seen[i] = copy.watcher(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const MessageWatcher::Ptr& watcher : seen)
            ASSERT_EQ(watcher, message.watcher());
    }
}
