#include <ingest/FlightFileEnvelope.h>
#include <ingest/JsonFields.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;

namespace {

FlightDescriptorData fullDescriptor(const QDir& folder)
{
    FlightDescriptorData data(QStringLiteral("6f1c2a4e-0b7d-4a53-9d0e-1d2c3b4a5f60"));
    Identification* robot = data.editRobot();
    robot->setRobotType(DroneSpecType::Tarvo3);
    robot->editRobot()->setSerialNumber(QStringLiteral("T3-0042"));
    robot->editRobot()->setFirmwareVersion(QStringLiteral("2024.06.1"));
    robot->editCamera()->setModel(QStringLiteral("Xacti"));
    Statistics statistics;
    statistics.setTotalFlightDuration(Time(7200.5, sec, true));
    statistics.setTotalFlightCount(118);
    data.setRobotStatistics(statistics);
    data.setDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    data.setDuration(Time(312.5, sec, true));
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
    data.setFlightLogFilePath(folder.filePath(QStringLiteral("log/flight.kvn")));
    data.setVideoFilesPaths({folder.filePath(QStringLiteral("video_0.mp4")), folder.filePath(QStringLiteral("video_1.mp4"))});
    data.setThermalVideoFilePath(folder.filePath(QStringLiteral("thermal.mp4")));
    data.setThermalVideoMetaDataFilePath(folder.filePath(QStringLiteral("thermal.meta")));
    data.setThumbnailFilePath(folder.filePath(QStringLiteral("thumb.png")));
    data.setDebugFilesPaths({folder.filePath(QStringLiteral("debug.txt"))});
    data.setObcBagFilePath(QStringLiteral("/elsewhere/obc.bag"));
    data.setLidarMetadataFilesPaths({folder.filePath(QStringLiteral("lidar/meta.json"))});
    data.setFlightFilesSize(123456789012);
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
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("ekvo"));
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 3);
    EXPECT_LT(bytes.indexOf("\"descriptor\""), bytes.indexOf("\"flight\""));
    const QJsonObject descriptor = root.value(QStringLiteral("descriptor")).toObject();
    EXPECT_EQ(descriptor.value(QStringLiteral("log")).toString(), QStringLiteral("log/flight.kvn"));
    EXPECT_EQ(descriptor.value(QStringLiteral("obc_bag")).toString().left(3), QStringLiteral("../"));

    FlightFileEnvelope::Contents contents;
    QString error;
    ASSERT_TRUE(FlightFileEnvelope::read(path, contents, &error)) << error.toStdString();
    EXPECT_EQ(contents.version, 3);
    EXPECT_EQ(contents.descriptor, data);
    EXPECT_EQ(contents.descriptor.flightDisplay(), QStringLiteral("Boiler 4 - North wall - #3"));
    EXPECT_EQ(contents.flight.value(QStringLiteral("x")).toInt(), 1);
}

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
    EXPECT_EQ(FlightFileEnvelope::findVersion(other), 0);
    EXPECT_EQ(FlightFileEnvelope::findVersion(folder.filePath(QStringLiteral("missing.ekvo"))), 0);

    FlightFileEnvelope::Contents contents;
    QString error;
    EXPECT_FALSE(FlightFileEnvelope::read(older, contents, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("version 2"))) << error.toStdString();
    EXPECT_FALSE(FlightFileEnvelope::read(other, contents, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("unknown version 7"))) << error.toStdString();
    EXPECT_TRUE(contents.descriptor.uuid().isEmpty());
}

struct BadFile
{
    const char* name;
    QByteArray bytes;
    const char* message;
};

class FlightFileEnvelopeBadTest : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(FlightFileEnvelopeBadTest, FailsWithAMessageAndLeavesTheContents)
{
    const BadFile& bad = GetParam();
    FlightFileEnvelope::Contents contents;
    contents.descriptor.setUuid(QStringLiteral("kept"));
    QString error;
    EXPECT_FALSE(FlightFileEnvelope::readBytes(bad.bytes, QStringLiteral("/f/x.ekvo"), contents, &error));
    EXPECT_TRUE(error.contains(QLatin1String(bad.message))) << error.toStdString();
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("kept"));
}

const QByteArray good = R"({"descriptor":{"uuid":"a","phase":1},"flight":{},"format":"ekvo","version":3})";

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

TEST(FlightFileEnvelopeTest, MissingMembersKeepTheirDefaults)
{
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::readBytes(good, QStringLiteral("/f/x.ekvo"), contents));
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("a"));
    EXPECT_EQ(contents.descriptor.phase(), 1);
    EXPECT_EQ(contents.descriptor.flightNumber(), -1);
    EXPECT_FALSE(contents.descriptor.duration().isValid());
    EXPECT_TRUE(contents.descriptor.videoFilesPaths().isEmpty());
    EXPECT_EQ(contents.descriptor.ekvoFilePath(), QStringLiteral("/f/x.ekvo"));
}

TEST(FlightFileEnvelopeTest, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("f.ekvo"));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(path, FlightDescriptorData(QStringLiteral("old"))));
    QString error;
    EXPECT_FALSE(FlightFileEnvelope::write(QDir(dir.path()).filePath(QStringLiteral("no/such/f.ekvo")),
                                           FlightDescriptorData(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(path, contents));
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("old"));
}

TEST(FlightFileEnvelopeTest, AWriteNeverLeadsOutOfItsFolder)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath(QStringLiteral("flight/real"));
    root.mkpath(QStringLiteral("outside"));
    const QString user = root.filePath(QStringLiteral("outside/user.txt"));
    {
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    struct Case
    {
        const char* name;
        QString target;
        bool written;
    };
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
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("outside/new.ekvo"))));
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "mine");
    FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(FlightFileEnvelope::read(root.filePath(QStringLiteral("flight/real/f.ekvo")), contents));
    EXPECT_EQ(contents.descriptor.uuid(), QStringLiteral("u"));
}

} // namespace
