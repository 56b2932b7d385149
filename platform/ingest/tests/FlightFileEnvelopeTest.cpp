/*
 * Checks how flight files are written and read back, and how bad ones are refused. Most tests
 * write a file into a temporary folder, through the envelope or byte by byte where it would not
 * produce the content wanted, then read it and compare the descriptor, the error text or the
 * logged warnings. A table of malformed contents goes directly to `readBytes`, each row with the
 * message it must cause. The remaining tests cover links and paths that leave the flight's folder,
 * the memory limit and things that are not regular files. Tests share no state; each builds its
 * own folder or bytes.
 */
#include <ingest/FlightFileEnvelope.h>
#include <ingest/JsonFields.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

using namespace korv;

namespace {

// A descriptor with values that differ from one another where they can, so that a member lost or
// mixed up in the file breaks the equality check. The files it names are not created; writing and
// reading the descriptor does not need them.
FlightDescriptorData fullDescriptor(const QDir& folder)
{
    FlightDescriptorData data(QStringLiteral("6f1c2a4e-0b7d-4a53-9d0e-1d2c3b4a5f60"));
    Identification* robot = data.editRobot();
    robot->setRobotType(DroneSpecType::Tarvo3);
    robot->editRobot()->setSerialNumber(QStringLiteral("T3-0042"));
    robot->editRobot()->setFirmwareVersion(QStringLiteral("2024.06.1"));
    robot->editCamera()->setModel(QStringLiteral("Xacti"));
    Statistics statistics;
    // The durations and the offset here (7200.5, 312.5, -1.25) are exact binary fractions, so
    // comparing for equality after the round trip is not disturbed by rounding.
    statistics.setTotalFlightDuration(Time(7200.5, sec, true));
    statistics.setTotalFlightCount(118);
    data.setRobotStatistics(statistics);
    // The 890 milliseconds show whether the file keeps more than whole seconds.
    data.setDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    data.setDuration(Time(312.5, sec, true));
    // Negative on purpose: the sign has to survive too.
    data.setVideoOffset(Time(-1.25, sec, true));
    data.setPhase(1);
    data.setMission(QStringLiteral("Boiler 4"), QStringLiteral("North wall"), 3,
                    QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC));
    data.setFlightCount(5);
    data.setHasMap(true);
    data.setHasThermal(true);
    data.setHasRadiation(false);
    data.setHasLidar(true);
    data.setIsMapping(true);
    data.setLastOpenedDateTimeUtc(QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC));
    // In a sub-folder, so that the stored relative path has to keep its folder: "log/flight.kvn".
    data.setFlightLogFilePath(folder.filePath(QStringLiteral("log/flight.kvn")));
    data.setVideoFilesPaths({folder.filePath(QStringLiteral("video_0.mp4")), folder.filePath(QStringLiteral("video_1.mp4"))});
    data.setThermalVideoFilePath(folder.filePath(QStringLiteral("thermal.mp4")));
    data.setThermalVideoMetaDataFilePath(folder.filePath(QStringLiteral("thermal.meta")));
    data.setThumbnailFilePath(folder.filePath(QStringLiteral("thumb.png")));
    data.setDebugFilesPaths({folder.filePath(QStringLiteral("debug.txt"))});
    data.setObcBagFilePath(folder.filePath(QStringLiteral("obc/obc.bag")));
    data.setLidarMetadataFilesPaths({folder.filePath(QStringLiteral("lidar/meta.json"))});
    // Larger than 32 bits can hold (4294967295 at most), so a narrowed size would not compare
    // equal.
    data.setFlightFilesSize(123456789012);
    // Must be the path the file is written to: reading sets this member from the path it is given,
    // and the comparison includes it.
    data.setEkvoFilePath(folder.filePath(QStringLiteral("flight.ekvo")));
    return data;
}

TEST(FlightFileEnvelopeTest, DescriptorRoundTripsWithPathsRelativeToTheFolder)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const FlightDescriptorData data = fullDescriptor(folder);
    const QString path = data.ekvoFilePath();
    ASSERT_TRUE(FlightFileEnvelope::write(path, data, QJsonObject{{QStringLiteral("x"), 1}}));

    QFile file(path);
    // The file is also examined as raw JSON, because a round trip alone would not notice a member
    // renamed in both the writer and the reader.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("ekvo"));
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 3);
    // Checked on the bytes, since a parsed object no longer tells in which order its members stood
    // in the file.
    EXPECT_LT(bytes.indexOf("\"descriptor\""), bytes.indexOf("\"flight\""));
    const QJsonObject descriptor = root.value(QStringLiteral("descriptor")).toObject();
    EXPECT_EQ(descriptor.value(QStringLiteral("log")).toString(), QStringLiteral("log/flight.kvn"));
    EXPECT_EQ(descriptor.value(QStringLiteral("obc_bag")).toString(), QStringLiteral("obc/obc.bag"));

    FlightFileEnvelope::Contents contents;
    QString error;
    ASSERT_TRUE(FlightFileEnvelope::read(path, contents, &error)) << error.toStdString();
    EXPECT_EQ(contents.version, 3);
    EXPECT_EQ(contents.descriptor, data);
    EXPECT_EQ(contents.descriptor.flightDisplay(), QStringLiteral("Boiler 4 - North wall - #3"));
    EXPECT_EQ(contents.flight.value(QStringLiteral("x")).toInt(), 1);
}

// `findVersion` and `read` judge the same files: the first sorts out which version a file has, the
// second accepts just the current one and explains why it refuses the others.
TEST(FlightFileEnvelopeTest, VersionsAreFoundAndOnlyTheCurrentOneIsRead)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    FlightDescriptorData data(QStringLiteral("u"));
    const QString current = folder.filePath(QStringLiteral("current.ekvo"));
    const QString older = folder.filePath(QStringLiteral("older.ekvo"));
    const QString other = folder.filePath(QStringLiteral("other.ekvo"));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(current, data));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(older, data, FlightFileEnvelope::OlderVersion));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(other, data, 7));
    EXPECT_EQ(FlightFileEnvelope::findVersion(current), 3);
    EXPECT_EQ(FlightFileEnvelope::findVersion(older), 2);
    // 0 stands for "no version known here", be it a number such as 7 or a missing file as below.
    // The number itself appears in the error from `read`.
    EXPECT_EQ(FlightFileEnvelope::findVersion(other), 0);
    EXPECT_EQ(FlightFileEnvelope::findVersion(folder.filePath(QStringLiteral("missing.ekvo"))), 0);

    FlightFileEnvelope::Contents contents;
    QString error;
    EXPECT_FALSE(FlightFileEnvelope::read(older, contents, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("version 2"))) << error.toStdString();
    EXPECT_FALSE(FlightFileEnvelope::read(other, contents, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("unknown version 7"))) << error.toStdString();
    // Both refused reads went into the same `contents`, which must still be as constructed.
    EXPECT_TRUE(contents.descriptor.uuid().isEmpty());
}

// One row of the table of malformed files.
struct BadFile
{
    // Becomes part of the test's name, so it must be unique and, as GoogleTest demands, hold no
    // spaces or punctuation.
    const char* name;
    QByteArray bytes;
    // A piece of the expected error, not the whole text.
    const char* message;
};

// Empty, but needed: `TEST_P` takes its parameter type from this class.
class FlightFileEnvelopeBadTest : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(FlightFileEnvelopeBadTest, FailsWithAMessageAndLeavesTheContents)
{
    const BadFile& bad = GetParam();
    FlightFileEnvelope::Contents contents;
    // A marker set beforehand: if a failing read had assigned any part of its result, "kept" would
    // be gone.
    contents.descriptor.setUuid(QStringLiteral("kept"));
    QString error;
    // The bytes come from the table and not from disk; the path serves as the flight file's own
    // path.
    EXPECT_FALSE(FlightFileEnvelope::readBytes(bad.bytes, QStringLiteral("/f/x.ekvo"), contents, &error));
    EXPECT_TRUE(error.contains(QLatin1String(bad.message))) << error.toStdString();
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("kept"));
}

// A valid file with few members. It is read whole to check the defaults, and cut in half for the
// "Truncated" row.
const QByteArray good = R"({"descriptor":{"uuid":"a","phase":1},"flight":{},"format":"ekvo","version":3})";

// The rows go from the outside in: bytes that are no JSON, then a wrong envelope, then single
// members of a wrong type, whose errors name the member by its dotted path. An absent version
// counts as 0, while "3" and 3.5 are refused as no integer. 1e300 is too large for an integer, and
// 1e39 fits a double but exceeds the largest float, about 3.4e38. A bad element spoils its whole
// list, as ["a",1] does.
INSTANTIATE_TEST_SUITE_P(
    Table, FlightFileEnvelopeBadTest,
    ::testing::Values(BadFile{"Empty", QByteArray(), "not valid JSON"},
                      BadFile{"Truncated", good.left(good.size() / 2), "not valid JSON"},
                      BadFile{"NotJson", "ekvo\x01\x02", "not valid JSON"},
                      BadFile{"Array", "[1,2]", "does not hold an object"},
                      BadFile{"OtherFormat", R"({"format":"zip","version":3})", "is not a flight file"},
                      BadFile{"NoVersion", R"({"format":"ekvo"})", "unknown version 0"},
                      BadFile{"VersionText", R"({"format":"ekvo","version":"3"})", "version: expected an integer"},
                      BadFile{"FractionVersion", R"({"format":"ekvo","version":3.5})", "version: expected an integer"},
                      BadFile{"DescriptorList", R"({"descriptor":[],"format":"ekvo","version":3})",
                              "descriptor: expected an object"},
                      BadFile{"UuidNumber", R"({"descriptor":{"uuid":4},"format":"ekvo","version":3})",
                              "descriptor.uuid: expected a text"},
                      BadFile{"VideosText", R"({"descriptor":{"videos":"a.mp4"},"format":"ekvo","version":3})",
                              "descriptor.videos: expected a list of texts"},
                      BadFile{"VideosMixed", R"({"descriptor":{"videos":["a",1]},"format":"ekvo","version":3})",
                              "descriptor.videos: expected a list of texts"},
                      BadFile{"BadDate", R"({"descriptor":{"date":"yesterday"},"format":"ekvo","version":3})",
                              "descriptor.date: expected a date"},
                      BadFile{"SerialNumber",
                              R"({"descriptor":{"robot":{"robot":{"serial":7}}},"format":"ekvo","version":3})",
                              "descriptor.robot.robot.serial: expected a text"},
                      BadFile{"HugeType", R"({"descriptor":{"robot":{"type":1e300}},"format":"ekvo","version":3})",
                              "descriptor.robot.type: expected an integer"},
                      BadFile{"DurationBeyondFloat",
                              R"({"descriptor":{"duration_s":1e39},"format":"ekvo","version":3})",
                              "descriptor.duration_s: expected a number of at most"},
                      BadFile{"FlightText", R"({"descriptor":{},"flight":"x","format":"ekvo","version":3})",
                              "flight: expected an object"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A member absent from the file is no error, unlike one of the wrong type. The descriptor then
// keeps what a new one holds: flight number -1, a duration that is not valid, no videos.
TEST(FlightFileEnvelopeTest, MissingMembersKeepTheirDefaults)
{
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::readBytes(good, QStringLiteral("/f/x.ekvo"), contents));
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("a"));
    EXPECT_EQ(contents.descriptor.phase(), 1);
    EXPECT_EQ(contents.descriptor.flightNumber(), -1);
    EXPECT_FALSE(contents.descriptor.duration().isValid());
    EXPECT_TRUE(contents.descriptor.videoFilesPaths().isEmpty());
    // Not in the bytes: it comes from the path handed to `readBytes`.
    EXPECT_EQ(contents.descriptor.ekvoFilePath(), QStringLiteral("/f/x.ekvo"));
}

TEST(FlightFileEnvelopeTest, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("f.ekvo"));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(path, FlightDescriptorData(QStringLiteral("old"))));
    QString error;
    // The folder "no/such" does not exist and `write` does not create it, so the call has to fail
    // and fill in the error.
    EXPECT_FALSE(FlightFileEnvelope::write(QDir(dir.path()).filePath(QStringLiteral("no/such/f.ekvo")),
                                           FlightDescriptorData(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(path, contents));
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("old"));
}

// The path written to is itself a link in each case. What counts is where the link ends: outside
// the flight's folder the write is refused, inside it the write goes through to the target.
TEST(FlightFileEnvelopeTest, AWriteNeverLeadsOutOfItsFolder)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // "real" has to exist beforehand, as the target folder of the link that stays inside.
    root.mkpath(QStringLiteral("flight/real"));
    root.mkpath(QStringLiteral("outside"));
    const QString user = root.filePath(QStringLiteral("outside/user.txt"));
    {
        // The block closes the file, so "mine" is on disk before the writes are tried.
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    struct Case
    {
        const char* name;
        // What the link points to; a relative target is resolved from the link's own folder.
        QString target;
        bool written;
    };
    // The first target does not exist, so following the link would create a file outside. The
    // second exists and would be overwritten. The third resolves to "flight/real/f.ekvo", which is
    // not there yet but lies inside, so it is written.
    const Case cases[] = {
        {"dangling.ekvo", root.filePath(QStringLiteral("outside/new.ekvo")), false},
        {"user.ekvo", user, false},
        {"inside.ekvo", QStringLiteral("real/f.ekvo"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root.filePath(QStringLiteral("flight/") + QLatin1String(c.name));
        ASSERT_TRUE(QFile::link(c.target, path));
        QString error;
        EXPECT_EQ(FlightFileEnvelope::write(path, FlightDescriptorData(QStringLiteral("u")), {}, &error), c.written);
        if (!c.written) {
            EXPECT_TRUE(error.contains(QStringLiteral("leads out of its folder"))) << error.toStdString();
        }
        // Holds for the successful case as well: the link must not be replaced by a regular file
        // at its path.
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("outside/new.ekvo"))));
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "mine");
    // Reading the target directly, not through the link, proves that the accepted write arrived
    // there.
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(root.filePath(QStringLiteral("flight/real/f.ekvo")), contents));
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("u"));
}

// A path that leads out of the flight's folder is dropped with a warning
// naming its member; paths inside, also absolute ones or ones through a link
// that stays inside, are kept; the flight still reads.
TEST(FlightFileEnvelopeTest, DescriptorPathsThatLeadOutAreDropped)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("flight/sub"));
    root.mkpath(QStringLiteral("outside"));
    const QDir folder(root.filePath(QStringLiteral("flight")));
    // A relative target, resolved to "flight/log.kvn". That file does not exist, which does not
    // matter: the place it leads to decides, not its presence.
    ASSERT_TRUE(QFile::link(QStringLiteral("log.kvn"), folder.filePath(QStringLiteral("in-link"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside/secret")), folder.filePath(QStringLiteral("out-link"))));
    // The absolute form of the folder, used to build absolute paths that are still inside it.
    const QString inside = folder.absolutePath();
    // Each member shows one kind of path. "../outside/v1.mp4" and the /etc paths leave the folder,
    // as does "out-link" once followed. "../flight/lidar.json" goes up but comes back in, and
    // "sub/../thumb.png" stays inside, so both are kept.
    const QJsonObject descriptor{
        {"uuid", "u"},
        {"log", "log.kvn"},
        {"videos", QJsonArray{"v0.mp4", "../outside/v1.mp4", inside + "/v2.mp4", "/etc/passwd"}},
        {"thermal_video", "out-link"},
        {"thermal_metadata", "in-link"},
        {"thumbnail", inside + "/sub/../thumb.png"},
        {"debug", QJsonArray{"/etc/shadow"}},
        {"obc_bag", "/etc/shadow"},
        {"lidar_metadata", QJsonArray{"../flight/lidar.json", "sub"}},
    };
    // Built by hand so that the paths reach the file exactly as spelled above.
    const QJsonObject root_{{"descriptor", descriptor}, {"flight", QJsonObject()}, {"format", "ekvo"}, {"version", 3}};
    const QString path = folder.filePath(QStringLiteral("f.ekvo"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root_).toJson());
    }

    // Has to exist before the read, because the warnings are logged during it.
    const veldratest::LogCapture log;
    FlightFileEnvelope::Contents contents;
    QString error;
    ASSERT_TRUE(FlightFileEnvelope::read(path, contents, &error)) << error.toStdString();
    const FlightDescriptorData& data = contents.descriptor;
    EXPECT_EQ(data.uuid(), QStringLiteral("u"));
    EXPECT_EQ(data.flightLogFilePath(), folder.filePath(QStringLiteral("log.kvn")));
    // Entries 1 and 3 of the list are dropped; entries 0 and 2 stay in their order, the relative
    // one now absolute.
    EXPECT_EQ(data.videoFilesPaths(),
              QStringList({folder.filePath(QStringLiteral("v0.mp4")), folder.filePath(QStringLiteral("v2.mp4"))}));
    EXPECT_TRUE(data.thermalVideoFilePath().isEmpty());
    // The path of the link itself is kept, not the file it points to.
    EXPECT_EQ(data.thermalVideoMetaDataFilePath(), folder.filePath(QStringLiteral("in-link")));
    // The ".." is resolved: "sub/../thumb.png" comes out as "thumb.png" in the flight's folder.
    EXPECT_EQ(data.thumbnailFilePath(), folder.filePath(QStringLiteral("thumb.png")));
    EXPECT_TRUE(data.debugFilesPaths().isEmpty());
    EXPECT_TRUE(data.obcBagFilePath().isEmpty());
    // "sub" is a folder and is kept all the same; the check concerns where a path leads, not what
    // is there.
    EXPECT_EQ(data.lidarMetadataFilesPaths(),
              QStringList({folder.filePath(QStringLiteral("lidar.json")), folder.filePath(QStringLiteral("sub"))}));

    // In the order in which the warnings are expected. The indexes count the entries as they stand
    // in the file, so the last video is [3] although just two remain.
    const QStringList dropped{"descriptor.videos[1]", "descriptor.videos[3]", "descriptor.thermal_video",
                              "descriptor.debug[0]", "descriptor.obc_bag"};
    const QList<veldratest::LogCapture::Entry> warnings = log.find(QtWarningMsg, QString());
    // Stops the test on a different count, as the loop below takes one warning for each expected
    // name.
    ASSERT_EQ(warnings.size(), dropped.size()) << log.texts().join('\n').toStdString();
    // The added space marks the end of the member's name, so a longer name that begins the same
    // way would not match.
    for (qsizetype i = 0; i < dropped.size(); ++i)
        EXPECT_TRUE(warnings.at(i).text.contains(dropped.at(i) + ' ')) << warnings.at(i).text.toStdString();
}

// A file whose parts would take more memory than allowed once read and built
// is refused before any is parsed; its descriptor alone still reads. What
// building takes is the reader's to say: here 1 MiB a note.
TEST(FlightFileEnvelopeTest, PartsTooLargeToBuildAreRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("f.ekvo"));
    // Writes a file with `notes` small objects in its flight; for 2 the list reads
    // [{"n":1},{"n":1}]. The text stays small while the cost claimed for it grows by 1 MiB a note.
    const auto write = [&path](qint64 notes) {
        QByteArray text = R"({"descriptor":{"uuid":"u"},"flight":{"notes":[)";
        for (qint64 i = 0; i < notes; ++i)
            text += i ? R"(,{"n":1})" : R"({"n":1})";
        text += R"(]},"format":"ekvo","version":3})";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    QList<FlightFileEnvelope::Part> asked;
    // Stands in for the code that would build the flight. It records which parts it is asked about
    // and prices the flight by the number of objects found at "notes": 3 notes cost 3 << 20 =
    // 3145728 bytes. The descriptor costs nothing.
    const FlightFileEnvelope::BuildCost cost = [&asked](FlightFileEnvelope::Part part, const JsonShape& shape) {
        asked << part;
        return part == FlightFileEnvelope::Part::Flight ? shape.objectsAt.value("notes") << 20 : qint64(0);
    };
    // The limit in whole MiB, which equals the number of notes that would use it up at 1 MiB each.
    const qint64 allowed = FlightFileEnvelope::MaxContentMemory >> 20;
    // One note more than fits, so the notes alone exceed the limit, whatever else the reader
    // counts.
    write(allowed + 1);
    FlightFileEnvelope::Reading whole = FlightFileEnvelope::readFile(path, FlightFileEnvelope::Parts::Whole, nullptr, cost);
    // Both parts were priced, the descriptor first, before the file was refused.
    EXPECT_EQ(asked, QList({FlightFileEnvelope::Part::Descriptor, FlightFileEnvelope::Part::Flight}));
    EXPECT_FALSE(whole.ok);
    EXPECT_TRUE(whole.tooLarge);
    // A refused file still reports its version, and below the memory it would have needed.
    EXPECT_EQ(whole.version, 3);
    EXPECT_GT(whole.memory, FlightFileEnvelope::MaxContentMemory);
    EXPECT_TRUE(whole.error.startsWith(QStringLiteral("Flight file %1 is too large to open").arg(path)))
        << whole.error.toStdString();
    // Emptied so that the next check sees the parts asked about by the second call alone.
    asked.clear();
    const FlightFileEnvelope::Reading descriptor =
        FlightFileEnvelope::readFile(path, FlightFileEnvelope::Parts::Descriptor, nullptr, cost);
    // The flight is not priced when it is not wanted, so its size cannot stop the descriptor from
    // being read.
    EXPECT_EQ(asked, QList({FlightFileEnvelope::Part::Descriptor}));
    EXPECT_TRUE(descriptor.ok) << descriptor.error.toStdString();
    EXPECT_EQ(descriptor.contents.descriptor.uuid(), QStringLiteral("u"));

    // 100 notes fewer leave at least 100 MiB below the limit for what the reader counts besides
    // the notes.
    write(allowed - 100);
    whole = FlightFileEnvelope::readFile(path, FlightFileEnvelope::Parts::Whole, nullptr, cost);
    EXPECT_TRUE(whole.ok) << whole.error.toStdString();
    EXPECT_LE(whole.memory, FlightFileEnvelope::MaxContentMemory);
    // Accepted means read completely: no note may be missing.
    EXPECT_EQ(whole.contents.flight.value(QStringLiteral("notes")).toArray().size(), allowed - 100);
}

// What is not a regular file is refused at once, with a message naming it
// (and saying what it is, where it is there).
TEST(FlightFileEnvelopeTest, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (const veldratest::Hostile kind : veldratest::AllHostile) {
        SCOPED_TRACE(veldratest::hostileName(kind));
        const QString path = folder.filePath(QStringLiteral("hostile.ekvo"));
        ASSERT_TRUE(veldratest::makeHostile(path, kind));
        // `findVersion` has no way to report an error, so its answer for such a path is 0, the
        // same as for a missing file.
        EXPECT_EQ(FlightFileEnvelope::findVersion(path), 0);
        // The refusal must not depend on how much of the file is asked for.
        for (const auto parts : {FlightFileEnvelope::Parts::Descriptor, FlightFileEnvelope::Parts::Whole}) {
            const FlightFileEnvelope::Reading reading = FlightFileEnvelope::readFile(path, parts);
            EXPECT_FALSE(reading.ok);
            EXPECT_TRUE(reading.error.contains(path)) << reading.error.toStdString();
            // A dangling link has nothing at its end to describe, so for it the error just has to
            // name the path.
            if (kind != veldratest::Hostile::DanglingLink) {
                EXPECT_TRUE(reading.error.endsWith(QStringLiteral("not a regular file"))) << reading.error.toStdString();
            }
        }
    }
}

} // namespace
