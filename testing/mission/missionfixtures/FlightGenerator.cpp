/*
 * Builds flight test data in memory and on disk, with values worked out from an index or a fixed
 * seed, so that a run can be repeated. Ordinary flight files start from generatedFlight, whose
 * descriptor generateFlights hands to FlightFileEnvelope::writeFixture. writeLargeFlight instead
 * spells out the JSON text itself and passes it through FlightPartWriter, which keeps only a small
 * buffer. The picture helpers stand apart from both: they paint images, make files for them, or
 * fill a Flight that the caller already holds.
 */
#include "FlightGenerator.h"

#include <mission/Flight.h>
#include <mission/IFlightDatabase.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>

#include <ingest/FlightFileEnvelope.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

namespace korv::missionfixtures {

QImage photographLike(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // The constant seed is what makes two calls with one size give equal pixels.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(24));
            // One grain value (0 to 23) shifts all three channels, and the modulo wraps instead of
            // clamping: at x = 99 of 100 the red base is 252, and a grain of 10 gives 262, stored
            // as 6.
            line[x] = qRgb((x * 255 / size.width() + grain) % 256, (y * 255 / size.height() + grain) % 256,
                           (128 + grain) % 256);
        }
    }
    return image;
}

// The first file, "<stem>.png", stays in the folder beside its copies. An empty size gives a null
// image, which cannot be saved, so the list comes back empty.
QList<Picture*> picturesFromFiles(const QDir& folder, const QString& stem, int count, const QSize& size)
{
    const QString original = folder.filePath(stem + QStringLiteral(".png"));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    QList<Picture*> pictures;
    if (!image.save(original, "png"))
        return pictures;
    for (int i = 0; i < count; ++i) {
        const QString file = folder.filePath(QStringLiteral("%1-%2.png").arg(stem).arg(i));
        auto* picture = new Picture;
        // QFile::copy does not overwrite, so a second call with the same folder and stem fails
        // here. A failure deletes the pictures made so far, but leaves their files on disk.
        if (!QFile::copy(original, file) || !picture->setImageFile(file)) {
            delete picture;
            qDeleteAll(pictures);
            return {};
        }
        pictures.append(picture);
    }
    return pictures;
}

bool writePngHeaderOnly(const QString& path, const QSize& size)
{
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            // Bit by bit CRC-32, lowest bit first: 0u - (crc & 1u) is all ones when the bit
            // shifted out is set and zero otherwise, so the polynomial is applied without a
            // branch.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // The length counts the data alone, while the checksum covers the type and the data. Both
    // numbers are big-endian, as PNG demands on every platform.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
    };
    // 8 bits a sample, RGB, no interlacing.
    const QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()))
                              + QByteArray::fromHex("0802000000");
    // IHDR has to come first and IEND last. The checksums are correct, so a reader gets as far as
    // the declared size before it misses the pixels.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header)
                           + chunk("IDAT", QByteArray::fromHex("789c030000000001")) + chunk("IEND", {});
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size();
}

// Only computes, and creates no folder. For n = 12: folder "flight-00012", serial number "T-12",
// 12:00 on the first day, 72 seconds, "Site 1" with number 2, and thermal because 12 divides by 3.
FlightDescriptorData generatedFlight(const QDir& root, int n)
{
    const QDir folder(root.filePath(QStringLiteral("flight-%1").arg(n, 5, 10, QLatin1Char('0'))));
    FlightDescriptorData data(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    data.editRobot()->setRobotType(n % 2 ? DroneSpecType::Tarvo3 : DroneSpecType::Tarvo2);
    data.editRobot()->editRobot()->setSerialNumber(QStringLiteral("T-%1").arg(n % 17));
    // Flights lie one hour apart, so their dates follow the order of n. The widening to qint64
    // comes before the multiplication, which keeps a large n from overflowing an int.
    data.setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(n) * 3600));
    data.setDuration(Time(60 + n % 600, sec, true));
    // Reads the date back from data, so setDateTime must have run before this.
    data.setMission(QStringLiteral("Site %1").arg(n / 10), QStringLiteral("Flight"), n % 10, data.dateTime());
    data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
    data.setVideoFilesPaths({folder.filePath(QStringLiteral("video_0.mp4"))});
    data.setHasThermal(n % 3 == 0);
    data.setEkvoFilePath(folder.filePath(QStringLiteral("flight.ekvo")));
    return data;
}

int generateFlights(const QDir& root, int count, IFlightDatabase* database)
{
    int written = 0;
    for (int n = 0; n < count; ++n) {
        const FlightDescriptorData data = generatedFlight(root, n);
        // A flight whose folder or file fails is passed over and never reaches the database, and
        // the loop goes on. The caller learns of it from an answer smaller than count.
        if (!QDir().mkpath(QFileInfo(data.ekvoFilePath()).absolutePath())
            || !FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data))
            continue;
        if (database)
            database->addFlight(data);
        ++written;
    }
    return written;
}

namespace {

/// The picture of snapshot `s` of point `p`: `image` painted for it, with two
/// annotations.
Picture* generatedPicture(QImage& image, int p, int s)
{
    image.fill(QColor::fromHsv((p * 37 + s * 11) % 360, 200, 200));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is handed to the Picture.
    QPainter(&image).drawText(4, 16, QString::number(p));
    auto* picture = new Picture(image);
    auto* point = new PointAnnotation(picture->properties());
    // The modulo keeps the point inside the width: p = 130 in an image 100 wide lands at x = 30.
    // It needs a width above zero, which fillFlight ensures by not calling this for an empty size.
    point->setPosition(QPointF(p % image.width(), s));
    auto* line = new LineAnnotation(picture->properties());
    line->setLine(QLineF(0, 0, p, s + 1));
    picture->addAnnotation(point);
    picture->addAnnotation(line);
    return picture;
}

} // namespace

QJsonObject flightWithOneCloud(const QString& id, const QString& folder, const QString& cloudFile,
                               const QString& cloudName)
{
    return QJsonObject{
        {QStringLiteral("maps"),
         QJsonArray{QJsonObject{
             {QStringLiteral("id"), id},
             {QStringLiteral("name"), id},
             {QStringLiteral("path"), folder},
             {QStringLiteral("active"), true},
             {QStringLiteral("source"), 0},
             {QStringLiteral("removable"), true},
             {QStringLiteral("point_clouds"),
              QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("cloud")},
                                     {QStringLiteral("name"), cloudName},
                                     {QStringLiteral("file"), cloudFile},
                                     {QStringLiteral("active"), true}}}},
             {QStringLiteral("trajectories"), QJsonArray{}},
         }}},
    };
}

// Ids start at "poi-0000" on each call, so filling the same flight twice repeats them.
void fillFlight(Flight& flight, int pois, int snapshots, const QSize& pictureSize)
{
    // One scratch image, repainted for each snapshot. With an empty size it is null and stays
    // unused.
    QImage image(pictureSize, QImage::Format_RGB32);
    for (int p = 0; p < pois; ++p) {
        auto* poi = new PointOfInterest(QStringLiteral("poi-%1").arg(p, 4, 10, QLatin1Char('0')));
        poi->setName(QStringLiteral("Point %1").arg(p));
        poi->setTags({QStringLiteral("generated")});
        poi->setCriticality(Criticality::Level(p % 5));
        for (int s = 0; s < snapshots; ++s) {
            Picture* picture = pictureSize.isEmpty() ? nullptr : generatedPicture(image, p, s);
            auto* snapshot = new Snapshot(poi->id() + QStringLiteral("-s%1").arg(s), picture);
            // Snapshots are a tenth of a second apart and points a whole second: point 3, snapshot
            // 2 is at 3.2 s. From the eleventh snapshot on, times run into those of the next
            // point.
            snapshot->setLogTime(Time(p + s * 0.1, sec, true));
            poi->addSnapshot(snapshot);
        }
        flight.pois()->addPoi(poi);
    }
}

namespace {

/// Writes the text of a large flight's flight part, piece by piece.
class FlightPartWriter
{
public:
    explicit FlightPartWriter(QFile& file) : m_file(file) {}

    void write(const QByteArray& text)
    {
        m_buffer += text;
        // Text gathers up to 1 MiB before it goes to the file. Nothing flushes at destruction, so
        // the user of this class must call flush at the end.
        if (m_buffer.size() >= (1 << 20))
            flush();
    }

    bool flush()
    {
        // Once a write falls short, m_ok stays false and later text is dropped, so the last flush
        // also reports failures that write passed over.
        m_ok = m_ok && m_file.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return m_ok;
    }

private:
    QFile& m_file;
    QByteArray m_buffer;
    bool m_ok = true;
};

void writePointsOfInterest(FlightPartWriter& out, qint64 count)
{
    out.write(R"("pois":[)");
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The comma goes before each item but the first, which keeps the array valid JSON for any
        // count, zero included. The log time starts again every 3600 points: i = 3725 gives 125.5.
        out.write((i ? "," : "") + QByteArray(R"({"id":"poi-)") + n + R"(","name":"Point )" + n
                  + R"(","comment":"Seen on the north wall","tags":["crack","rust"],"criticality":2,"enabled":true,)"
                  + R"("snapshots":[{"id":"snap-)" + n + R"(","source_flight":"","camera_image":"","comment":"",)"
                  + R"("log_time_s":)" + QByteArray::number(i % 3600) + R"(.5,"distance_m":4.25,)"
                  + R"("position":[1.5,2.5,3.5,1,0,0,0],"context_pictures":[]}]})");
    }
    out.write("]");
}

void writeSmallObjects(FlightPartWriter& out, qint64 bytes)
{
    out.write(R"("notes":[)");
    const QByteArray item = R"({"n":1})";
    // Each pass counts the item's 7 bytes and a comma, so the size is rounded up to whole objects:
    // 20 bytes asked for give 3 objects.
    for (qint64 written = 0; written < bytes; written += item.size() + 1)
        out.write((written ? "," : "") + item);
    out.write("]");
}

void writeOneText(FlightPartWriter& out, qint64 bytes)
{
    out.write(R"("pois":[{"id":"poi-0","name":"Point","comment":")");
    const QByteArray chunk(1 << 20, 'x');
    // The last piece is cut to fit, so the comment has exactly the length asked for: 2,500,000
    // bytes are two full chunks and one of 402,848. The letter x needs no escaping in JSON.
    for (qint64 written = 0; written < bytes; written += chunk.size())
        out.write(chunk.left(int(qMin<qint64>(chunk.size(), bytes - written))));
    out.write(R"("}])");
}

} // namespace

bool writeLargeFlight(const FlightDescriptorData& data, LargeFlight kind, double scale, QString* error)
{
    constexpr qint64 FullPoints = 200000;
    constexpr qint64 FullBytes = qint64(200) * 1000 * 1000;
    QFile file(data.ekvoFilePath());
    // The folder must exist already, since opening a file does not create it and, unlike
    // generateFlights, nothing here does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QJsonObject descriptor =
        FlightFileEnvelope::descriptorToJson(data, QFileInfo(data.ekvoFilePath()).absoluteDir());
    FlightPartWriter out(file);
    // Leaves the "flight" object open for the function chosen below, which must write complete
    // members without a trailing comma. The text after the switch closes it.
    out.write(R"({"descriptor":)" + QJsonDocument(descriptor).toJson(QJsonDocument::Compact) + R"(,"flight":{)");
    switch (kind) {
    case LargeFlight::ManyPointsOfInterest:
        // The product is cut to a whole number: a scale of 0.5 gives 100,000 points, and 0 an
        // empty list.
        writePointsOfInterest(out, qint64(double(FullPoints) * scale));
        break;
    case LargeFlight::SmallObjects:
        writeSmallObjects(out, qint64(double(FullBytes) * scale));
        break;
    case LargeFlight::OneText:
        writeOneText(out, qint64(double(FullBytes) * scale));
        break;
    }
    out.write(R"(},"format":"ekvo","version":3})");
    // Needed even when all went well, as the closing text is still in the buffer.
    if (!out.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace korv::missionfixtures
