// The log container: what the writer stores reads back, and damaged or
// forged files are refused without reading past them.

#include <logreader/LogDecoder.h>
#include <logreader/LogWriter.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// The log that most tests here share. RefusedFiles computes byte offsets from it, so
// "state_estimation" must stay the first group and "time" its first variable, with names of the
// same length.
LogWriter sampleWriter()
{
    LogWriter writer;
    LogFileDef def;
    def.robotId = "R2-17";
    def.payloadId = "P-4";
    def.firmwareVersion = "2.8.1";
    def.flightName = "Flight 3";
    def.missionName = "Boiler";
    def.flightNumber = 3;
    // Needs more than 32 bits, so a time squeezed through an int on the way would not compare
    // equal.
    def.timeStamp = Time(1600000000123.0, msec, true);
    def.cameraImuFrequency = 200;
    writer.setFileDef(def);
    writer.addVariable("state_estimation", "time", LogVariable::UInt32, 1, {10, 20, 30});
    // Six values at three elements make two samples: {0.5, -1, 2} and {3, 4, 5}.
    writer.addVariable("state_estimation", "euler_angles", LogVariable::Float, 3, {0.5, -1, 2, 3, 4, 5});
    writer.addVariable("camera_tof", "range", LogVariable::Int16, 1, {-2, 2500});
    writer.addVariable("radiation_sensor", "sensor_valid", LogVariable::Bool, 1, {1, 0});
    // Too large for a float, so it shows that doubles keep their full width.
    writer.addVariable("misc", "wide", LogVariable::Double, 1, {1e300});
    // This is 2^32, one past the largest quint32, so a 32-bit step anywhere would lose it.
    writer.addVariable("misc", "big", LogVariable::UInt64, 1, {4294967296.0});
    // One sample of two elements, stored as the bytes 12 34 AB CD.
    writer.addRawVariable("video", "frame", LogVariable::UInt16, 2, 1, LogWriter::bigEndian({0x1234, 0xABCD}));
    return writer;
}

} // namespace

TEST(LogDecoder, WhatTheWriterStoresReadsBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("flight.log");
    const LogWriter writer = sampleWriter();
    ASSERT_TRUE(writer.save(path));

    TaskInfoPtr task = TaskInfoPtr::create();
    // Connected before the parse, since a spy records only the signals sent after it is made.
    QSignalSpy progress(task.data(), &TaskInfo::progressChanged);
    std::unique_ptr<LogFile> file(LogDecoder().parse(path, task));
    ASSERT_TRUE(file);
    EXPECT_EQ(task->result(), Tasks::Success);
    // The fixture has seven variables, and parse reports after each of them and once more at the
    // end.
    EXPECT_GT(progress.size(), 1);
    EXPECT_EQ(progress.last().at(0).toULongLong(), quint64(QFile(path).size()));

    const LogFileDef& def = file->fileDef();
    EXPECT_EQ(def.robotId, "R2-17");
    EXPECT_EQ(def.payloadId, "P-4");
    EXPECT_EQ(def.firmwareVersion, "2.8.1");
    EXPECT_EQ(def.flightName, "Flight 3");
    EXPECT_EQ(def.missionName, "Boiler");
    EXPECT_EQ(def.flightNumber, 3);
    EXPECT_EQ(def.timeStamp, Time(1600000000123.0, msec, true));
    EXPECT_EQ(def.cameraImuFrequency, std::optional<quint32>(200));

    EXPECT_EQ(file->groups().size(), 5);
    const LogVariable* euler = file->findVariableByName("state_estimation", "euler_angles");
    ASSERT_TRUE(euler);
    EXPECT_EQ(euler->samplesCount(), 2);
    EXPECT_EQ(euler->elementsCount(), 3);
    // Picks element 1 from both samples, which fails if samples and elements are swapped in the
    // index.
    EXPECT_EQ(euler->columnAsFloat(1), QList<float>({-1, 4}));
    EXPECT_EQ(euler->valueAsDouble(1, 2), 5.0);
    // Three floats of 4 bytes.
    EXPECT_EQ(euler->getBytes(0).size(), 12);
    EXPECT_EQ(euler->valueAsDouble(2, 0), 0.0) << "out of range reads 0";
    // Elements run from 0 to 2, so 3 is the first one out of range.
    EXPECT_TRUE(euler->columnAsFloat(3).isEmpty());
    EXPECT_EQ(file->findGroupByName("state_estimation")->findVariable("time")->columnAsUInt32(),
              QList<quint32>({10, 20, 30}));
    EXPECT_EQ(file->findVariableByName("camera_tof", "range")->columnAsInt16(), QList<qint16>({-2, 2500}));
    const LogVariable* valid = file->findVariableByName("radiation_sensor", "sensor_valid");
    EXPECT_TRUE(valid->valueAsBool(0));
    EXPECT_FALSE(valid->valueAsBool(1));
    EXPECT_EQ(file->findVariableByName("misc", "wide")->valueAsDouble(0), 1e300);
    EXPECT_EQ(file->findVariableByName("misc", "big")->valueAsDouble(0), 4294967296.0);
    // 16-bit elements read as stored: a big-endian frame reads byte-swapped.
    const LogVariable* frame = file->findVariableByName("video", "frame");
    EXPECT_EQ(frame->valueAsUInt16(0, 0), 0x3412);
    EXPECT_EQ(frame->valueAsUInt16(0, 1), 0xCDAB);
    EXPECT_FALSE(file->findVariableByName("video", "none"));
    EXPECT_FALSE(file->findGroupByName("none"));
}

// Starts from a good log and damages one place at a time, then checks the exact error text, so a
// forged count has to be refused by the decoder and not by chance further on.
TEST(LogDecoder, RefusedFiles)
{
    const QByteArray good = sampleWriter().toBytes();
    // The definition length follows the magic (4 bytes) and the version (2).
    const int definitionLength = qFromLittleEndian<quint32>(good.constData() + 6);
    // The 10 bytes are magic, version and definition length (4 + 2 + 4); the group count comes
    // right after the definition.
    const int groupCountAt = 10 + definitionLength;
    // Works on a copy, so one forged field does not carry over into the next entry.
    const auto withU32 = [&good](int at, quint32 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    // The first variable: group name length (2) + "state_estimation" (16) +
    // variable count (4), then name length (2) + "time" (4) + type (1).
    const int elementsAt = groupCountAt + 4 + 2 + 16 + 4 + 2 + 4 + 1;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString error;
    };
    QByteArray wrongVersion = good;
    // Byte 4 is the low byte of the little-endian version, so the version becomes 9.
    wrongVersion[4] = 9;
    // The forged values aim at different checks. A length of 2 leaves only the opening characters
    // of the JSON. The element count 0x7FFFFFFF still fits an int and fails on the bytes left,
    // while the sample count 0xFFFFFFFF fails the int limit. The huge product is 0x40000000
    // samples of 4 bytes, exactly 2^32, which would wrap to 0 in 32-bit arithmetic. Zero elements
    // with three samples would ask for no bytes at all.
    const QList<Case> cases = {
        {"empty", QByteArray(), "Not a flight log"},
        {"wrong magic", "XLOG" + good.mid(4), "Not a flight log"},
        {"newer format", wrongVersion, "Unsupported log format version 9"},
        {"definition past the end", withU32(6, 0xFFFFFFF0u), "The log file is damaged"},
        {"definition not JSON", withU32(6, 2), "The log definition is not readable"},
        {"forged group count", withU32(groupCountAt, 0x7FFFFFFF), "The log file is damaged"},
        {"forged element count", withU32(elementsAt, 0x7FFFFFFF), "The log file is damaged"},
        {"forged sample count", withU32(elementsAt + 4, 0xFFFFFFFF), "The log file is damaged"},
        {"huge product", withU32(elementsAt + 4, 0x40000000), "The log file is damaged"},
        {"truncated", good.left(good.size() - 1), "The log file is damaged"},
        {"samples without elements", withU32(elementsAt, 0), "The log file is damaged"},
    };
    for (const Case& c : cases) {
        QString error;
        std::unique_ptr<LogFile> file(LogDecoder::parseBytes(c.bytes, &error));
        EXPECT_FALSE(file) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // Every cut of a good file is refused, never read past.
    for (int size = 0; size < good.size(); ++size) {
        // The data of the last variable ends the log, so even a cut of one byte takes away
        // something the decoder needs.
        QByteArray cut = good.left(size);
        // Gives up spare capacity, so that a read past the cut would leave the allocation, where a
        // memory checker can notice it.
        cut.squeeze();
        EXPECT_FALSE(std::unique_ptr<LogFile>(LogDecoder::parseBytes(cut))) << size;
    }
}

// The definition alone reads from the head of a log; a file that is not a
// log, or whose head is cut, is refused.
TEST(LogDecoder, DefinitionAloneFromTheHead)
{
    QTemporaryDir folder;
    const QByteArray good = sampleWriter().toBytes();
    // The first byte after the definition, where the group count starts.
    const int definitionEnd = 10 + int(qFromLittleEndian<quint32>(good.constData() + 6));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    // A log cut right behind its definition still reads, because readFileDef does not ask for the
    // group count; one byte less and the definition itself is incomplete.
    const Case cases[] = {
        {"whole log", good, true},
        {"head only, groups cut off", good.left(definitionEnd), true},
        {"definition cut", good.left(definitionEnd - 1), false},
        {"not a log", QByteArray("hello"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry's name goes into the file name, so each entry gets its own file.
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".vlog");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the bytes to disk before readFileDef opens the same path.
        file.close();
        LogFileDef def;
        QString error;
        EXPECT_EQ(LogDecoder::readFileDef(path, &def, &error), c.readable) << error.toStdString();
        if (c.readable) {
            EXPECT_EQ(def.robotId, "R2-17");
            EXPECT_EQ(def.flightNumber, 3);
            EXPECT_EQ(def.timeStamp, Time(1600000000123.0, msec, true));
        } else {
            // Holds for each refused entry here: readFileDef appends the path to whatever
            // readHeader reports.
            EXPECT_TRUE(error.endsWith(path));
        }
    }
    // Also shows that both the definition and the error pointer may be null.
    EXPECT_FALSE(LogDecoder::readFileDef(folder.filePath("missing.vlog"), nullptr));
}

TEST(LogDecoder, FloatsOutOfIntegerRange)
{
    // Stored floats beyond an integer type saturate (NaN reads 0).
    LogWriter writer;
    // No definition is set, so this also parses a log whose texts are empty and whose start time
    // is left out.
    writer.addVariable("g", "f", LogVariable::Double, 1, {1e300, -1e300, std::nan(""), 70000.7});
    std::unique_ptr<LogFile> file(LogDecoder::parseBytes(writer.toBytes()));
    ASSERT_TRUE(file);
    const LogVariable* f = file->findVariableByName("g", "f");
    // 70000.7 is above 65535 and saturates, and -1e300 stops at 0, the lower limit of an unsigned
    // type.
    EXPECT_EQ(f->columnAsUInt16(), QList<quint16>({65535, 0, 0, 65535}));
    EXPECT_EQ(f->columnAsInt16(), QList<qint16>({32767, -32768, 0, 32767}));
    EXPECT_EQ(f->valueAsInt(2), 0);
    // Fits an int, so only the fraction is dropped.
    EXPECT_EQ(f->valueAsInt(3), 70000);
}

// Follows the outcome through the task: a file that cannot be opened and one that opens but does
// not parse both end in failure, with different texts.
TEST(LogDecoder, TaskOutcome)
{
    QTemporaryDir folder;
    TaskInfoPtr task = TaskInfoPtr::create();
    EXPECT_FALSE(LogDecoder().parse(folder.filePath("none.log"), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
    EXPECT_TRUE(task->message().startsWith("Could not open log file"));

    QFile bad(folder.filePath("bad.log"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Five bytes: the magic is right, but only one of the two version bytes is there, so the
    // result is "damaged" and not "Not a flight log".
    bad.write("VLOG\x01");
    bad.close();
    // A fresh task, so that the failure recorded by the first parse cannot satisfy the checks
    // below.
    task = TaskInfoPtr::create();
    EXPECT_FALSE(LogDecoder().parse(bad.fileName(), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
    EXPECT_TRUE(task->message().contains("damaged"));
    EXPECT_FALSE(LogDecoder().parse(bad.fileName(), nullptr)) << "no task is fine";

    LogWriter writer;
    // The parent folders do not exist, so the write fails; the error pointer is left at null,
    // which save must accept.
    EXPECT_FALSE(writer.save(folder.filePath("no/such/folder/x.log")));
}
