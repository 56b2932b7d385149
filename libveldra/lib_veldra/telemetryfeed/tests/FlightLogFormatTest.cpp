// Telling a flight log's kind by its content: each reader's own files under
// any name, and the files that are neither.

#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Logger.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/Wrapper.h>
#include <logreader/LogWriter.h>
#include <telemetryfeed/FlightLogFormat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korv;

namespace {

// Records three packets with the protocol's own logger, so the cases start from bytes a reader
// would really meet. A file that cannot be reopened gives an empty array, which the size assertion
// in the test turns into a failure.
QByteArray packetLogBytes(const QString& scratch)
{
    kelnetqt::Logger logger;
    logger.start(scratch);
    for (int i = 0; i < 3; ++i)
        logger.packetInput(kelnetqt::Packet(kelnetqt::Header(),
                                            {kelnetqt::Message(kelnetqt::Identifier(3, quint8(i)), "payload")}));
    // The recording is stopped before the file is read back, so the bytes are those of a finished
    // log.
    logger.stop();
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves one variable with two values through the log writer and returns the file's bytes. A failed
// save or open gives an empty array, which then fails the test's check for the signature.
QByteArray model2LogBytes(const QString& scratch)
{
    LogWriter writer;
    writer.addVariable(QStringLiteral("cam_frame"), QStringLiteral("time"), LogVariable::UInt32, 1, {10, 43});
    if (!writer.save(scratch))
        return {};
    QFile file(scratch);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The byte count is compared because a write can fail or stop short. An empty array passes as 0 ==
// 0 and leaves an empty file, which one case needs. The file closes on return, so its content is
// on disk before the format is detected.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives failures a readable name instead of a number; a value outside the enumerators also ends as
// "Unknown".
const char* name(FlightLogFormat format)
{
    switch (format) {
    case FlightLogFormat::PacketLog:
        return "PacketLog";
    case FlightLogFormat::Tarvo2Log:
        return "Tarvo2Log";
    case FlightLogFormat::Unknown:
        break;
    }
    return "Unknown";
}

} // namespace

TEST(FlightLogFormat, TheContentDecidesWhateverTheName)
{
    QTemporaryDir dir;
    const QByteArray packetLog = packetLogBytes(dir.filePath(QStringLiteral("scratch.kvn")));
    const QByteArray model2Log = model2LogBytes(dir.filePath(QStringLiteral("scratch.log")));
    // The size is asserted before the first byte is read below, since at(0) needs a non-empty
    // array.
    ASSERT_GT(packetLog.size(), 20);
    ASSERT_TRUE(model2Log.startsWith("VLOG"));
    ASSERT_EQ(quint8(packetLog.at(0)), kelnetqt::Wrapper::StartByte);

    QByteArray badChecksum = packetLog;
    // Flipping the lowest bit always changes the byte, here the one just before the first stop
    // byte. The copy detaches on this write, so packetLog stays intact for the other cases.
    badChecksum[packetLog.indexOf(char(kelnetqt::Wrapper::StopByte)) - 1] ^= 0x01;
    struct Case
    {
        const char* file;
        QByteArray bytes;
        FlightLogFormat expected;
    };
    // The same bytes appear under several names and must give the same answer. The cuts are
    // minimal: "VLOG" alone is enough while "VLO" is not, and one stray byte ahead of a good first
    // frame already makes the log Unknown.
    const Case cases[] = {
        {"flight.kvn", packetLog, FlightLogFormat::PacketLog},
        {"flight.LOG", packetLog, FlightLogFormat::PacketLog},
        {"flight", packetLog, FlightLogFormat::PacketLog},
        {"FLIGHT.LOG", model2Log, FlightLogFormat::Tarvo2Log},
        {"renamed.kvn", model2Log, FlightLogFormat::Tarvo2Log},
        {"signature-only.bin", "VLOG", FlightLogFormat::Tarvo2Log},
        {"empty.LOG", QByteArray(), FlightLogFormat::Unknown},
        {"short-signature.LOG", "VLO", FlightLogFormat::Unknown},
        {"text.LOG", "time,x,y\n1,2,3\n", FlightLogFormat::Unknown},
        {"stray-bytes-first.kvn", "\x01" + packetLog, FlightLogFormat::Unknown},
        {"damaged-first-frame.kvn", badChecksum, FlightLogFormat::Unknown},
        {"unfinished-first-frame.kvn", packetLog.left(packetLog.indexOf(char(kelnetqt::Wrapper::StopByte))),
         FlightLogFormat::Unknown},
        {"start-byte-only.kvn", QByteArray(1, char(kelnetqt::Wrapper::StartByte)), FlightLogFormat::Unknown},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(writeFile(path, c.bytes)) << c.file;
        EXPECT_STREQ(name(detectFlightLogFormat(path)), name(c.expected)) << c.file;
    }
}

TEST(FlightLogFormat, WhatIsNotARegularReadableFileIsUnknown)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.LOG"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.LOG")));
    // A FIFO without a writer would block an open: it is never opened.
    for (const QString& path : {fifo, dir.filePath(QStringLiteral("folder.LOG")),
                                dir.filePath(QStringLiteral("missing.LOG")), QString()})
        EXPECT_STREQ(name(detectFlightLogFormat(path)), "Unknown") << qPrintable(path);

    const QString locked = dir.filePath(QStringLiteral("locked.LOG"));
    ASSERT_TRUE(writeFile(locked, "VLOG"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // A user who reads every file (root) reads this one too.
    QFile probe(locked);
    // The expected result depends on who runs the test, so a plain open with the same rights
    // decides it. The content is a valid signature, so a reader who gets in must see Tarvo2Log.
    const bool readable = probe.open(QIODevice::ReadOnly);
    EXPECT_STREQ(name(detectFlightLogFormat(locked)), readable ? "Tarvo2Log" : "Unknown");
}
