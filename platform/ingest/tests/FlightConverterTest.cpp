// Converting version-2 flight files: pictures held inline come out as PNG
// files, checked with ImageMagick's compare; a file that does not convert
// stays as it was.

#include <ingest/FlightConverter.h>
#include <ingest/FlightFileEnvelope.h>

#include <tasks/TaskInfo.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Contents of the file at `path`. One that cannot be opened gives empty bytes, so a missing file
// and an empty one look alike here; the tests call this on files they have just written.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encodes in memory: the buffer writes straight into `bytes`, so the array holds the complete PNG
// once `save` returns.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture whose pixels follow from `seed` alone, so that two seeds give pictures that can be
// told apart. Pixel (0, 0) is rgb(1, 3, 1) for seed 1 and rgb(7, 21, 7) for seed 7; pictures
// swapped by the conversion would therefore show up in the comparison.
QImage pattern(int seed)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 4 + seed) % 256, (y * 5 + seed * 3) % 256, (x * y + seed) % 256));
    return image;
}

/// ImageMagick's count of differing pixels between two images.
QString differingPixels(const QString& a, const QString& b)
{
    // The metric AE makes `compare` print the pixel count on its error output, and "null:"
    // discards the difference image. If the program cannot be started the result is an empty
    // string, which is not "0", so a missing ImageMagick fails the test instead of passing it.
    QProcess compare;
    compare.start("compare", {"-metric", "AE", a, b, "null:"});
    compare.waitForFinished(60000);
    return QString::fromUtf8(compare.readAllStandardError()).trimmed();
}

// One snapshot in the version-2 layout, its picture inline as base64. `png` is not checked, which
// lets a test plant bytes that are no PNG; `id` later names the extracted file, as "snap-1" does
// for "snapshots/snap-1.png".
QJsonObject snapshot(const QString& id, const QByteArray& png)
{
    return {{"id", id},
            {"comment", "crack"},
            {"log_time_s", 12.5},
            {"picture",
             QJsonObject{{"png_base64", QString::fromLatin1(png.toBase64())},
                         {"next_annotation_id", 1},
                         {"annotations", QJsonArray{QJsonObject{{"type", 0}, {"text", "A"},
                                                                {"position", QJsonArray{0.5, 0.5}}}}}}}};
}

// The descriptor that goes into the older file. All values are fixed, so a second call with the
// same folder gives equal data to compare the converted file against. The log and the video are
// just named; no test here creates them.
FlightDescriptorData descriptorIn(const QDir& folder)
{
    FlightDescriptorData data("3f0e4c2a-aaaa-4bbb-8ccc-000000000042");
    data.setMission("Boiler", "North wall", 3, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    data.setDateTime(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    data.setDuration(Time(61.5, sec, true));
    data.editRobot()->setRobotType(DroneSpecType::Tarvo2);
    data.editRobot()->editRobot()->setSerialNumber("T2-0042");
    data.setFlightLogFilePath(folder.filePath("flight.vlog"));
    data.setVideoFilesPaths({folder.filePath("video_001.MP4")});
    data.setHasThermal(true);
    return data;
}

// GoogleTest builds a new fixture for each test, so every test has its own temporary folder and
// flight file and leaves nothing for the next one.
class FlightConverterTest : public ::testing::Test
{
protected:
    // Prepares the data but writes no flight file; each test does that through `writeOlder`,
    // possibly with an altered flight. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = QDir(m_dir.path()).filePath("flight.ekvo");
        m_first = pngOf(pattern(1));
        m_second = pngOf(pattern(7));
        // The flight under its version-2 member names: "points_of_interest" and "display" are
        // expected to come out as "pois" and "visual_parameters". Each of the two points holds one
        // snapshot, so a test can spoil the second and leave the first valid.
        m_flight = QJsonObject{
            {"points_of_interest",
             QJsonArray{QJsonObject{{"id", "poi-1"}, {"name", "Crack"}, {"criticality", 2},
                                    {"snapshots", QJsonArray{snapshot("snap-1", m_first)}}},
                        QJsonObject{{"id", "poi-2"}, {"name", "Rust"},
                                    {"snapshots", QJsonArray{snapshot("snap-2", m_second)}}}}},
            {"display", QJsonObject{{"auto_associate", true}}},
            {"pois_imported", true},
        };
    }

    // Puts a version-2 file holding `flight` at `m_path`. Callers assert the result, since the
    // checks that follow mean nothing without the file.
    bool writeOlder(const QJsonObject& flight)
    {
        return FlightFileEnvelope::writeFixture(m_path, descriptorIn(QDir(m_dir.path())),
                                                FlightFileEnvelope::OlderVersion, flight);
    }

    // Deleted with everything in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    // The PNG bytes held inline in snap-1 and, below, in snap-2, kept to compare with the
    // extracted files.
    QByteArray m_first;
    QByteArray m_second;
    QJsonObject m_flight;
};

} // namespace

// Checks the starting point of the other tests: the fixture writer must produce the older member
// names, not the current layout with another number.
TEST_F(FlightConverterTest, OlderLayoutIsItsOwn)
{
    ASSERT_TRUE(writeOlder(m_flight));
    // Parsed as plain JSON because `FlightFileEnvelope::read` refuses version 2, as the end of
    // this test shows.
    const QJsonObject root = QJsonDocument::fromJson(bytesOf(m_path)).object();
    EXPECT_EQ(root.value("version").toInt(), 2);
    EXPECT_EQ(root.value("flight_descriptor").toObject().value("id").toString(),
              "3f0e4c2a-aaaa-4bbb-8ccc-000000000042");
    // The descriptor was given an absolute path inside the folder; the file stores it relative to
    // that folder.
    EXPECT_EQ(root.value("flight_descriptor").toObject().value("log_file").toString(), "flight.vlog");
    EXPECT_FALSE(root.contains("descriptor"));
    EXPECT_EQ(FlightFileEnvelope::findVersion(m_path), 2);
    FlightFileEnvelope::Contents contents;
    QString error;
    EXPECT_FALSE(FlightFileEnvelope::read(m_path, contents, &error));
    EXPECT_TRUE(error.contains("version 2")) << error.toStdString();
}

TEST_F(FlightConverterTest, ConvertsWholeWithPicturesExtracted)
{
    ASSERT_TRUE(writeOlder(m_flight));
    const TaskInfoPtr info = TaskInfoPtr::create();
    ASSERT_TRUE(FlightConverter::convertFlightVersion2(m_path, info)) << info->message().toStdString();
    EXPECT_EQ(info->result(), Tasks::Success);

    FlightFileEnvelope::Contents contents;
    QString error;
    ASSERT_TRUE(FlightFileEnvelope::read(m_path, contents, &error)) << error.toStdString();
    EXPECT_EQ(contents.version, 3);
    // Reading sets the descriptor's own file path, which `descriptorIn` leaves out, so it is added
    // before the whole descriptors are compared.
    FlightDescriptorData expected = descriptorIn(QDir(m_dir.path()));
    expected.setEkvoFilePath(m_path);
    EXPECT_EQ(contents.descriptor, expected);

    const QJsonArray pois = contents.flight.value("pois").toArray();
    ASSERT_EQ(pois.size(), 2);
    EXPECT_FALSE(contents.flight.contains("points_of_interest"));
    EXPECT_TRUE(contents.flight.value("visual_parameters").toObject().value("auto_associate").toBool());
    EXPECT_TRUE(contents.flight.value("pois_imported").toBool());
    // In the order of the points, so index `i` picks the original of the snapshot examined in that
    // pass.
    const QByteArray originals[] = {m_first, m_second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject snap = pois.at(i).toObject().value("snapshots").toArray().at(0).toObject();
        const QJsonObject picture = snap.value("picture").toObject();
        EXPECT_FALSE(picture.contains("png_base64"));
        EXPECT_EQ(picture.value("annotations").toArray().size(), 1);
        EXPECT_EQ(snap.value("comment").toString(), "crack");
        // The converted picture names its file relative to the flight's folder.
        const QString file = QDir(m_dir.path()).filePath(picture.value("file").toString());
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(m_dir.path()).filePath("snapshots"));
        // `compare` works on files, so the original bytes are written out too, beside the flight
        // file and not in "snapshots".
        const QString original = QDir(m_dir.path()).filePath(QString("original-%1.png").arg(i));
        QFile out(original);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(originals[i]);
        // Closing flushes the data; the separate `compare` process could otherwise read an
        // incomplete file.
        out.close();
        EXPECT_EQ(differingPixels(original, file), "0");
    }
}

// A file that does not convert is left byte for byte as it was, and the
// pictures the attempt wrote are gone.
TEST_F(FlightConverterTest, FailureLeavesTheFileUnchanged)
{
    struct Case
    {
        const char* name;
        // Gets the valid file's bytes and returns what replaces them; an empty result keeps the
        // file as `writeOlder` wrote it.
        std::function<QByteArray(const QByteArray&)> bytes;
        QString expected;
    };
    // Only the second point is spoiled, so the attempt meets a valid picture, snap-1, before the
    // bad one. The id "../escape" would place the picture above "snapshots".
    QJsonObject badId = m_flight;
    {
        // Qt's JSON values are copies, so the changed point has to be put back into the array and
        // the array back into the flight.
        QJsonArray pois = badId.value("points_of_interest").toArray();
        QJsonObject poi = pois.at(1).toObject();
        poi.insert("snapshots", QJsonArray{snapshot("../escape", m_second)});
        pois.replace(1, poi);
        badId.insert("points_of_interest", pois);
    }
    QJsonObject notPng = m_flight;
    {
        QJsonArray pois = notPng.value("points_of_interest").toArray();
        QJsonObject poi = pois.at(1).toObject();
        poi.insert("snapshots", QJsonArray{snapshot("snap-2", "GIF89a not a png")});
        pois.replace(1, poi);
        notPng.insert("points_of_interest", pois);
    }
    const Case cases[] = {
        {"cut short", [](const QByteArray& good) { return good.left(good.size() * 2 / 3); }, "not valid JSON"},
        {"snapshot id leaving the folder", [&](const QByteArray&) { return QByteArray(); }, "cannot name a picture"},
        {"picture not PNG", [&](const QByteArray&) { return QByteArray(); }, "not a PNG"},
        {"current version", [](const QByteArray&) { return QByteArray(R"({"descriptor":{},"flight":{},"format":"ekvo","version":3})"); }, "unknown version 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case may have left, so that the check for snap-1 speaks for this
        // case alone.
        QDir(QDir(m_dir.path()).filePath("snapshots")).removeRecursively();
        const QString name = c.name;
        // The flight is chosen by how the case's name begins, so renaming a case can change what
        // it tests. "cut short" and "current version" take the valid flight, whose bytes are then
        // replaced.
        ASSERT_TRUE(writeOlder(name.startsWith("snapshot id") ? badId : name.startsWith("picture") ? notPng : m_flight));
        QByteArray bytes = c.bytes(bytesOf(m_path));
        // The file object ends with this block, which flushes and closes it before the conversion
        // reads the path.
        if (!bytes.isEmpty()) {
            QFile file(m_path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        } else {
            // Nothing was replaced, so the bytes on disk become the reference for the unchanged
            // check.
            bytes = bytesOf(m_path);
        }
        const TaskInfoPtr info = TaskInfoPtr::create();
        EXPECT_FALSE(FlightConverter::convertFlightVersion2(m_path, info));
        EXPECT_EQ(info->result(), Tasks::Failure);
        EXPECT_TRUE(info->message().contains(c.expected)) << info->message().toStdString();
        EXPECT_EQ(bytesOf(m_path), bytes);
        EXPECT_FALSE(QFileInfo::exists(QDir(m_dir.path()).filePath("snapshots/snap-1.png")));
    }
}

// A version-2 folder whose "snapshots" holds a link leading out: the
// conversion fails before it writes anything, and nothing outside changes.
TEST_F(FlightConverterTest, PicturesNeverGoThroughALinkOut)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(writeOlder(m_flight));
    // Taken before the attempt, as the reference for the last check.
    const QByteArray before = bytesOf(m_path);
    const QDir folder(m_dir.path());
    ASSERT_TRUE(folder.mkpath("snapshots"));
    const QString planted = QDir(outside.path()).filePath("planted.png");
    // The link's target does not exist, so a write that followed the link would create it. The
    // link stands at the second picture's place; the first picture's place is free.
    ASSERT_TRUE(QFile::link(planted, folder.filePath("snapshots/snap-2.png")));

    const TaskInfoPtr info = TaskInfoPtr::create();
    EXPECT_FALSE(FlightConverter::convertFlightVersion2(m_path, info));
    EXPECT_TRUE(info->message().contains("snapshots/snap-2.png leads out of the flight's folder"))
        << info->message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(planted));
    // Also catches a file created outside under some other name.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    // Its own destination was fine, yet it must be absent: one bad destination fails the
    // conversion as a whole.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("snapshots/snap-1.png")));
    EXPECT_EQ(bytesOf(m_path), before);
}
