/*
 * Builds on disk what an import reads: two drives of logs and videos for the older model, one
 * share with three storages for the newer. The tables `model2Flights` and `model3Logbook` feed
 * both the files written and what a test expects, while `makeModel2Flights` works its flights out
 * from their numbers. The videos must exist before `replaceModel2Videos` can swap them. Each
 * writer stops at its first failure and leaves the earlier files in place.
 */
#include "IngestFixture.h"

#include <logreader/LogWriter.h>
#include <mappingfixtures/FlightFixture.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace korv::testing {

namespace {

// Makes the file's folder first, so callers can name paths in folders that do not exist yet. The
// result of `mkpath` is not looked at because a missing folder makes `open` fail; a short write
// counts as a failure too.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QJsonObject component(const QString& model, const QString& serial, const QString& firmware)
{
    return {{"model", model}, {"sn", serial}, {"fw", firmware}, {"hw", "B"}};
}

} // namespace

QList<IngestFixture::Model2Flight> IngestFixture::model2Flights()
{
    // The stem's date and the start have to agree: 1709633700000 ms is 2024-03-05 10:15:00 UTC,
    // hence 20240305_101500, and the second flight starts 900000 ms (15 minutes) later. The last
    // number counts the videos.
    return {
        {"FLT0001_20240305_101500", "T2-0042", "Boiler", "North wall", 1, 1709633700000, 2},
        {"FLT0002_20240305_103000", "T2-0042", "Boiler", "Chimney", 2, 1709634600000, 1},
    };
}

QString IngestFixture::logDrive(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("log-drive/LOGS"));
}

QString IngestFixture::mediaDrive(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("media-drive/DCIM"));
}

namespace {

bool makeDrives(const QString& root, QString* error)
{
    if (QDir().mkpath(IngestFixture::logDrive(root)) && QDir().mkpath(IngestFixture::mediaDrive(root)))
        return true;
    if (error)
        *error = QStringLiteral("Cannot make the drives in %1").arg(root);
    return false;
}

/// The flight's log and its videos, each video `videoBytes` long when that
/// is positive (else a few bytes naming it).
bool writeModel2Flight(const QString& root, const IngestFixture::Model2Flight& flight, qint64 videoBytes,
                       QString* error)
{
    LogWriter writer;
    LogFileDef def;
    def.robotId = flight.robotId;
    def.payloadId = QStringLiteral("CAM-7");
    def.firmwareVersion = QStringLiteral("2.9.0");
    def.missionName = flight.missionName;
    def.flightName = flight.flightName;
    def.flightNumber = flight.flightNumber;
    def.timeStamp = Time(double(flight.startMs), msec, true);
    writer.setFileDef(def);
    writer.addVariable(QStringLiteral("state_estimation"), QStringLiteral("time"), LogVariable::UInt32, 1,
                       {0, 100, 200});
    if (!writer.save(QDir(IngestFixture::logDrive(root)).filePath(flight.stem + QStringLiteral(".vlog")), error))
        return false;
    // Numbers start at 1 and are padded to three digits, so the first flight gets
    // FLT0001_20240305_101500_001.MP4 and then _002.MP4. `replaceModel2Videos` builds the same
    // names, so a change of pattern has to be made in both.
    for (int v = 1; v <= flight.videos; ++v) {
        const QString video = QDir(IngestFixture::mediaDrive(root))
                                  .filePath(QStringLiteral("%1_%2.MP4").arg(flight.stem).arg(v, 3, 10, QLatin1Char('0')));
        QByteArray bytes = QByteArray("video ") + video.toUtf8();
        // With `true` as its last argument `leftJustified` cuts as well as pads, so the length is
        // exact: 10 gives "video " and the first four characters of the path.
        if (videoBytes > 0)
            bytes = bytes.leftJustified(videoBytes, '.', true);
        if (!writeBytes(video, bytes, error))
            return false;
    }
    return true;
}

} // namespace

bool IngestFixture::makeModel2Flights(const QString& root, int first, int count, qint64 videoBytes, QString* error)
{
    if (!makeDrives(root, error))
        return false;
    constexpr qint64 FirstStartMs = 1709633700000;
    for (int n = first; n < first + count; ++n) {
        // Flight n starts n quarter hours after the base: n = 1 gives 10:30:00 and the stem
        // FLT0001_20240305_103000, which differs from the FLT0001 of `model2Flights` (101500), so
        // both sets fit on the same drives. The product is made in 64 bits because 900000 times a
        // number above 2386 overflows an int.
        const qint64 start = FirstStartMs + qint64(n) * 900000;
        const QString stem = QStringLiteral("FLT%1_%2")
                                 .arg(n, 4, 10, QLatin1Char('0'))
                                 .arg(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyyMMdd_HHmmss")));
        const Model2Flight flight{stem, QStringLiteral("T2-0042"), QStringLiteral("Boiler"),
                                  QStringLiteral("Flight %1").arg(n), n, start, 2};
        if (!writeModel2Flight(root, flight, videoBytes, error))
            return false;
    }
    return true;
}

bool IngestFixture::makeModel2Drives(const QString& root, QString* error)
{
    if (!makeDrives(root, error))
        return false;
    for (const Model2Flight& flight : model2Flights()) {
        if (!writeModel2Flight(root, flight, 0, error))
            return false;
    }
    // A file of another flight's camera, and a log of no flight: neither is listed.
    return writeBytes(QDir(mediaDrive(root)).filePath(QStringLiteral("FLT0009_20230101_000000_001.MP4")), "other", error)
        && writeBytes(QDir(logDrive(root)).filePath(QStringLiteral("notes.txt")), "notes", error);
}

bool IngestFixture::replaceModel2Videos(const QString& root, int index, const QString& video, QString* error)
{
    // An index out of range gives an empty flight with no videos, so the loop is skipped and the
    // last line returns false, with `error` left as it was.
    const Model2Flight flight = model2Flights().value(index);
    for (int v = 1; v <= flight.videos; ++v) {
        const QString path =
            QDir(mediaDrive(root)).filePath(QStringLiteral("%1_%2.MP4").arg(flight.stem).arg(v, 3, 10, QLatin1Char('0')));
        // `QFile::copy` does not overwrite, so the old video has to go first; a video that is not
        // there is a failure as well.
        if (!QFile::remove(path) || !QFile::copy(video, path)) {
            if (error)
                *error = QStringLiteral("Cannot replace %1 by %2").arg(path, video);
            return false;
        }
    }
    return flight.videos > 0;
}

QList<IngestFixture::Model3Flight> IngestFixture::model3Logbook()
{
    struct Row
    {
        const char* uid;
        int phase;
        bool thermal;
        bool debug;
        int videos;
        const char* inspection;
        const char* name;
        int number;
        quint32 start;
    };
    // One flight with a debug log and two videos, one idle phase without names or videos, and one
    // thermal flight with a single video. The starts are seconds since the epoch, 600 apart.
    const Row rows[] = {
        {"5a1f9c70-0001-4c1e-9d2b-000000000001", 1, false, true, 2, "Tank 4", "Roof", 1, 1710000000},
        {"5a1f9c70-0002-4c1e-9d2b-000000000002", 0, false, false, 0, "", "", 0, 1710000600},
        {"5a1f9c70-0003-4c1e-9d2b-000000000003", 1, true, false, 1, "Tank 4", "Floor", 2, 1710001200},
    };
    QList<Model3Flight> flights;
    for (const Row& row : rows) {
        const QString uid = QString::fromLatin1(row.uid);
        const QString folder = QStringLiteral("logs/") + uid;
        QJsonObject files{
            {"av_log", QStringLiteral("avionics://%1/flight.kvn").arg(folder)},
            {"obc_bag", QStringLiteral("obc://bags/%1.bag").arg(uid)},
            {"camera_prefix", QStringLiteral("camera://DCIM/%1").arg(uid)},
            {"rgb_videos_count", row.videos},
        };
        // The debug and thermal keys are left out, not set empty, for a flight without such files.
        if (row.debug)
            files.insert("av_log_debug", QStringLiteral("avionics://%1/debug.kvn").arg(folder));
        if (row.thermal)
            files.insert("thermal_log", QStringLiteral("avionics://thermal/%1.tvm").arg(uid));
        const QJsonObject entry{
            {"version", 3},
            {"descriptor",
             QJsonObject{{"uid", uid},
                         {"session_count", 1},
                         {"flight_count", 3},
                         {"phase", row.phase},
                         {"inspection_name", row.inspection},
                         {"flight_name", row.name},
                         {"flight_number", row.number},
                         {"datetime_utc", double(row.start)},
                         {"duration", 1.0},
                         {"mapping", false}}},
            {"robot",
             QJsonObject{{"robot", component("Tarvo 3", "T3-1001", "3.4.2")},
                         {"avionics", component("AV3", "AV-77", "1.9.0")},
                         {"obc", component("OBC3", "OBC-12", "5.1.0")},
                         {"camera", component("CAM3", "CAM-5", "2.0.1")},
                         {"logbook", QJsonObject{{"total_flight_time", 7200}, {"total_flight_count", 3}}}}},
            {"files", files},
            {"time_sync", QJsonObject{{"video_offset", 1200000}}},
        };
        flights.append({uid, row.phase, row.thermal, row.debug, row.videos, entry});
    }
    return flights;
}

bool IngestFixture::makeModel3Share(const QString& mountPoint, QString* error)
{
    const QDir mount(mountPoint);
    for (const QString& storage : {QStringLiteral("camera"), QStringLiteral("avionics"), QStringLiteral("obc")}) {
        if (!mount.mkpath(storage)) {
            if (error)
                *error = QStringLiteral("Cannot make %1").arg(mount.filePath(storage));
            return false;
        }
    }
    // The idle phase gets a packet log, a thumbnail and a bag too; only videos, debug and thermal
    // files depend on the entry.
    for (const Model3Flight& flight : model3Logbook()) {
        const QString logFolder = mount.filePath(QStringLiteral("avionics/logs/") + flight.uid);
        QDir().mkpath(logFolder);
        if (!FlightFixture::writePacketLog(QDir(logFolder).filePath(QStringLiteral("flight.kvn")), 30, error))
            return false;
        if (flight.debug && !writeBytes(QDir(logFolder).filePath(QStringLiteral("debug.kvn")), "debug", error))
            return false;
        const QString prefix = mount.filePath(QStringLiteral("camera/DCIM/") + flight.uid);
        for (int v = 1; v <= flight.videos; ++v) {
            if (!writeBytes(QStringLiteral("%1_%2.MP4").arg(prefix).arg(v, 3, 10, QLatin1Char('0')), "video", error))
                return false;
        }
        if (!writeBytes(prefix + QStringLiteral(".JPG"), "thumbnail", error))
            return false;
        // The thermal log is written without any bytes, so a test can rely on its presence but not
        // on its content.
        if (flight.thermal
            && (!writeBytes(prefix + QStringLiteral("_thermal.MP4"), "thermal", error)
                || !writeBytes(mount.filePath(QStringLiteral("avionics/thermal/%1.tvm").arg(flight.uid)), QByteArray(),
                               error)))
            return false;
        if (!writeBytes(mount.filePath(QStringLiteral("obc/bags/%1.bag").arg(flight.uid)), "bag", error))
            return false;
    }
    return true;
}

QJsonObject IngestFixture::model3Scenario()
{
    QJsonArray flights;
    for (const Model3Flight& flight : model3Logbook()) {
        // The entry goes in as compact JSON text, a string inside the scenario and not a nested
        // object, so its reader has to parse it a second time.
        flights.append(QJsonObject{
            {"uid", flight.uid},
            {"version", 3},
            {"json", QString::fromUtf8(QJsonDocument(flight.entry).toJson(QJsonDocument::Compact))}});
    }
    return {{"flights", flights}};
}

} // namespace korv::testing
