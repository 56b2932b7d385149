// The synthetic packet log read back through a framer, a router and the
// family registry: every message decodes, in order, to a record equal to the
// one sent; damaged copies are reported, never crash.

#include <syntheticlog/LogFeed.h>
#include <syntheticlog/SyntheticLog.h>

#include <globalwire/GlobalDispatcher.h>
#include <kelbaseqt/Serializable.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/Router.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/FullDevice.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <cerrno>
#include <random>
#include <sys/stat.h>

using namespace syntheticlog;

namespace {

// Writes a fresh log for each test and keeps both sides of the comparison: the messages as sent
// and the bytes of the file.
class SyntheticLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a
        // written log and a list that is not empty.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("synthetic.kvn");
        QString error;
        sent = writeLog(path, options, &error);
        ASSERT_FALSE(sent.isEmpty()) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }

    QTemporaryDir dir;
    // One second of timed mix with seed 7; the expected counts below are worked out from this
    // duration.
    Options options{1000, 7};
    QString path;
    QList<SentMessage> sent;
    QByteArray bytes;
};

} // namespace

// Checks the list returned by writeLog() for completeness, rates and time order, then writes a
// second log to compare the bytes.
TEST_F(SyntheticLogTest, CarriesEveryMessageOfEveryFamilyAndTheTimedMix)
{
    // A registry of the test's own says which messages must be there, so one that the writer
    // skipped shows up.
    glob::GlobalDispatcher registry;
    QSet<QPair<int, int>> seen;
    for (const SentMessage& message : sent)
        seen.insert({message.identifier.family(), message.identifier.message()});
    for (kelnetqt::FamilyDispatcher* family : registry.families())
        for (const quint8 id : family->supportedMessages().keys())
            EXPECT_TRUE(seen.contains({family->family(), id})) << family->familyName().toStdString() << " " << int(id);

    // Each stream at its rate over the second of the mix, after its one message of the catalogue.
    for (const Stream& stream : streams()) {
        const auto count = std::count_if(sent.begin(), sent.end(), [&](const SentMessage& message) {
            return message.identifier == kelnetqt::Identifier(stream.family, stream.message);
        });
        const qint64 periodUs = 1000000 / stream.hertz;
        // The division rounds up because a stream also sends at time 0. At 30 Hz the period is
        // 33333 µs, which gives 31 messages in the second, and 32 with the one from the catalogue.
        // At 9 Hz it is 10 and 11.
        EXPECT_EQ(count, 1 + (qint64(options.durationMs) * 1000 + periodUs - 1) / periodUs)
            << int(stream.family) << " " << int(stream.message);
    }
    // Time never goes back.
    for (int i = 1; i < sent.size(); ++i)
        ASSERT_LE(sent[i - 1].timeUs, sent[i].timeUs) << i;

    // The same seed gives the same file.
    const QString again = dir.filePath("again.kvn");
    ASSERT_FALSE(writeLog(again, options).isEmpty());
    QFile file(again);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as a bool, so that a mismatch does not print both files.
    EXPECT_TRUE(file.readAll() == bytes);
}

// Follows each packet twice: the tap compares its raw form with the message sent, then the
// registry decodes it and the record is compared.
TEST_F(SyntheticLogTest, ReadsBackWholeThroughTheRegistry)
{
    int next = 0;
    int current = -1;
    int records = 0;
    ReadingStack stack([&](const kelnetqt::Packet& packet) {
        // An assertion that fails here leaves just the lambda, before next moves on; the count
        // after the reading then fails as well.
        ASSERT_LT(next, sent.size());
        ASSERT_EQ(packet.messages().size(), 1);
        const SentMessage& expected = sent[next];
        EXPECT_EQ(packet.messages().constFirst().identifier(), expected.identifier) << next;
        EXPECT_EQ(packet.messages().constFirst().content(), expected.payload) << next;
        EXPECT_EQ(packet.header().timestamp().microSeconds(), expected.timeUs) << next;
        // The tap runs before the registry, so current names the packet whose record is about to
        // arrive, while next already points to the one after it.
        current = next++;
    });
    QObject::connect(&stack.registry, &kelnetqt::GlobalDispatcher::messageReceived, &stack.registry,
                     [&](kelnetqt::Serializable* record) {
                         // Catches a record that arrives before the first packet has passed the
                         // tap.
                         ASSERT_GE(current, 0);
                         const SentMessage& expected = sent[current];
                         ASSERT_TRUE(expected.record.isValid()) << expected.name.toStdString();
                         EXPECT_TRUE(expected.record.metaType().equals(record, expected.record.constData()))
                             << expected.name.toStdString();
                         ++records;
                     });
    // Read in uneven pieces.
    veldratest::LogCapture log;
    // The piece size is unrelated to the frame sizes, so frames are cut at changing places and the
    // framer has to join them. mid() shortens the last piece.
    for (qsizetype at = 0; at < bytes.size(); at += 4093)
        stack.feed.feed(bytes.mid(at, 4093));
    stack.feed.finish();

    EXPECT_EQ(next, sent.size());
    // Messages without payload pass the tap but give no record, so they are left out of this
    // count.
    EXPECT_EQ(records, std::count_if(sent.begin(), sent.end(),
                                     [](const SentMessage& message) { return message.record.isValid(); }));
    EXPECT_EQ(stack.feed.corruptedFrames(), 0);
    EXPECT_EQ(stack.feed.strayBytes(), 0);
    // A clean log must be read without a single warning.
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join('\n').toStdString();

    // One definition per family, in family id order, each the family's own text.
    const auto families = stack.registry.families();
    // Fatal on purpose: at() in the loop below must not run past the end of the list.
    ASSERT_EQ(stack.feed.definitions().size(), families.size());
    int i = 0;
    for (kelnetqt::FamilyDispatcher* family : families) {
        EXPECT_EQ(stack.feed.definitions().at(i), family->definition()) << family->familyName().toStdString();
        const QJsonObject definition = QJsonDocument::fromJson(stack.feed.definitions().at(i).toUtf8()).object();
        EXPECT_EQ(definition.value("id").toInt(), family->family());
        EXPECT_EQ(definition.value("version").toInt(), family->familyVersion());
        ++i;
    }
}

TEST_F(SyntheticLogTest, RecordsFileListsEveryMessage)
{
    const QString recordsPath = dir.filePath("synthetic.records.jsonl");
    ASSERT_TRUE(writeRecords(recordsPath, sent));
    QFile file(recordsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Each line ends with a line break, so splitting leaves an empty piece at the end: 3 messages
    // give 4 pieces. Line breaks inside texts are escaped in JSON and do not add to the count.
    ASSERT_EQ(lines.size(), sent.size() + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    const QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(first.value("family").toInt(), sent.first().identifier.family());
    EXPECT_EQ(first.value("payload").toString(), QString::fromLatin1(sent.first().payload.toHex()));

    // The missing folder is not created, so both writers have to report the failure.
    EXPECT_FALSE(writeRecords(dir.filePath("missing/records.jsonl"), sent));
    QString error;
    veldratest::LogCapture log;
    EXPECT_TRUE(writeLog(dir.filePath("missing/log.kvn"), options, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// Records sent to a device (null and full devices of the test's own) are
// written into it: the device is never replaced by a regular file, and a
// full one fails the write with the system's reason.
TEST_F(SyntheticLogTest, RecordsIntoADeviceLeaveTheDeviceInPlace)
{
    const QString null = dir.filePath("null");
    const QString full = dir.filePath("full");
    // Making device nodes may need rights that the test run does not have; the test is then
    // skipped, not failed. || stops at the first failure, so errno is still that of the failed
    // call.
    if (!veldratest::makeMemoryDevice(QFile::encodeName(null).constData(), veldratest::MemoryDevice::Null)
        || !veldratest::makeMemoryDevice(QFile::encodeName(full).constData(), veldratest::MemoryDevice::Full))
        GTEST_SKIP() << "no device node can be made here: " << qt_error_string(errno).toStdString();
    EXPECT_TRUE(writeRecords(null, sent));
    QString error;
    EXPECT_FALSE(writeRecords(full, sent, &error));
    EXPECT_EQ(error, "Could not write " + full + ": " + qt_error_string(ENOSPC));
    for (const QString& device : {null, full}) {
        struct stat status{};
        // lstat() does not follow links, so a link put in the place of the device would be noticed
        // too.
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << qPrintable(device);
    }
}

TEST_F(SyntheticLogTest, DamagedCopiesAreReportedNotFatal)
{
    // Truncated copies: every whole frame before the cut is read, the rest is stray bytes.
    for (const qsizetype cut : {qsizetype(5), bytes.size() / 3, bytes.size() / 2 + 7, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        ReadingStack stack;
        veldratest::LogCapture log;
        stack.feed.feed(bytes.left(cut));
        stack.feed.finish();
        // Holds because the cuts fall inside a frame; the last one leaves the final frame a single
        // byte short.
        EXPECT_GT(stack.feed.strayBytes(), 0);
        EXPECT_LT(stack.feed.packets(), sent.size());
    }

    // Bit-flipped copies: the frames hit are reported damaged (or their bytes stray), the others decode.
    std::mt19937 random(11);
    // The fixed seed damages the same places in every run, so a failure can be repeated.
    for (int copy = 0; copy < 8; ++copy) {
        SCOPED_TRACE(copy);
        QByteArray damaged = bytes;
        // Both ends belong to the range, hence the size less one.
        std::uniform_int_distribution<qsizetype> at(0, damaged.size() - 1);
        // From 1 flipped bit in the first copy, by steps of 5, to 36 in the last.
        const int flips = 1 + copy * 5;
        for (int i = 0; i < flips; ++i)
            damaged[at(random)] ^= char(1 << (i % 8));
        ReadingStack stack;
        veldratest::LogCapture log;
        stack.feed.feed(damaged);
        stack.feed.finish();
        const int read = stack.feed.packets() + stack.feed.definitions().size();
        // All frames are the sent messages and the 39 definitions. A frame that was hit may be
        // counted as damaged or turn up just as stray bytes, so the bound allows one uncounted
        // frame for each flip.
        EXPECT_GE(read + stack.feed.corruptedFrames() + flips, sent.size() + 39);
        EXPECT_GT(stack.feed.corruptedFrames() + stack.feed.strayBytes(), 0);
    }
}
