/*
 * Turns logbook entries into flight descriptors in two steps. First the JSON is read into
 * descriptors whose paths still carry the drone's storage prefixes, without looking at the
 * flight's files. Then findFlights translates each path to a local one, tidies its folder, and
 * keeps the path only if the file exists; a flight whose log is missing is dropped. The steps are
 * separate calls, and findFlights needs the prefixed paths of the first: absolute local paths
 * would be refused.
 */
#include <ingest/Tarvo3FlightFinder.h>

#include "IngestLogging_p.h"

#include <ingest/PathGuard.h>

#include <robot/FlightLogbook.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace korv {

namespace {

const QString StorageSeparator = QStringLiteral("://");

void readComponent(const QJsonObject& object, Component* component)
{
    component->setModel(object.value(QStringLiteral("model")).toString());
    component->setSerialNumber(object.value(QStringLiteral("sn")).toString());
    component->setFirmwareVersion(object.value(QStringLiteral("fw")).toString());
    component->setHardwareRevision(object.value(QStringLiteral("hw")).toString());
}

/// A drone path on this computer: its storage's folder joined with the
/// rest; empty when the prefix has no folder or the path leads out of it.
QString translate(const QString& path, const StoragePathTranslation& translation, const QString& cameraRoot)
{
    if (path.isEmpty())
        return {};
    QString root;
    QString rest;
    const int separator = path.indexOf(StorageSeparator);
    if (separator > 0) {
        root = translation.value(path.left(separator + StorageSeparator.size()));
        rest = path.mid(separator + StorageSeparator.size());
    } else {
        root = cameraRoot;
        rest = path;
    }
    if (root.isEmpty() || rest.isEmpty() || rest.startsWith(QLatin1Char('/'))) {
        qCWarning(lcIngest) << "Drone path without a storage folder skipped:" << path;
        return {};
    }
    // PathGuard accepts absolute paths only, hence the absolute root here and in the check.
    const QString local = QDir(root).absolutePath() + QLatin1Char('/') + rest;
    if (!PathGuard::isInside(local, QDir(root).absolutePath())) {
        qCWarning(lcIngest) << "Drone path leading out of its storage skipped:" << path;
        return {};
    }
    return local;
}

} // namespace

bool Tarvo3FlightFinder::fromLogbookEntry(const QJsonObject& entry, FlightDescriptorData& data)
{
    // Members that are missing or of another type read as empty objects, empty texts or the given
    // default, so the uid alone decides whether the entry counts.
    const QJsonObject descriptor = entry.value(QStringLiteral("descriptor")).toObject();
    const QString uuid = descriptor.value(QStringLiteral("uid")).toString();
    if (uuid.isEmpty())
        return false;
    // Everything is filled into a local descriptor and handed over in one assignment at the end.
    FlightDescriptorData read(uuid);
    // A missing phase becomes -1 rather than 0, so that findFlights does not take the flight for
    // an idle one.
    read.setPhase(descriptor.value(QStringLiteral("phase")).toInt(-1));
    const qint64 start = qint64(descriptor.value(QStringLiteral("datetime_utc")).toDouble(0));
    // A start that is missing, 0 or negative gives an invalid date rather than one in 1970 or
    // before.
    const QDateTime date = start > 0 ? QDateTime::fromSecsSinceEpoch(start, Qt::UTC) : QDateTime();
    read.setDateTime(date);
    read.setMission(descriptor.value(QStringLiteral("inspection_name")).toString(),
                    descriptor.value(QStringLiteral("flight_name")).toString(),
                    descriptor.value(QStringLiteral("flight_number")).toInt(-1), date);
    // An absent member leaves the descriptor's own default in place; the duration, the lifetime
    // counters and the video offset below are treated the same way.
    if (descriptor.contains(QStringLiteral("flight_count")))
        read.setFlightCount(descriptor.value(QStringLiteral("flight_count")).toInt(-1));
    if (descriptor.contains(QStringLiteral("duration")))
        read.setDuration(Time(descriptor.value(QStringLiteral("duration")).toDouble(), sec, true));
    read.setIsMapping(descriptor.value(QStringLiteral("mapping")).toBool());

    const QJsonObject robot = entry.value(QStringLiteral("robot")).toObject();
    Identification* identification = read.editRobot();
    identification->setRobotType(DroneSpecType::Tarvo3);
    readComponent(robot.value(QStringLiteral("robot")).toObject(), identification->editRobot());
    readComponent(robot.value(QStringLiteral("avionics")).toObject(), identification->editAvionics());
    readComponent(robot.value(QStringLiteral("obc")).toObject(), identification->editObc());
    readComponent(robot.value(QStringLiteral("camera")).toObject(), identification->editCamera());
    const QJsonObject lifetime = robot.value(QStringLiteral("logbook")).toObject();
    if (lifetime.contains(QStringLiteral("total_flight_time"))) {
        Statistics statistics;
        statistics.setTotalFlightDuration(Time(lifetime.value(QStringLiteral("total_flight_time")).toDouble(), sec, true));
        // Clamped before the cast, because a count of -1 would turn into 18446744073709551615.
        statistics.setTotalFlightCount(quint64(qMax(0, lifetime.value(QStringLiteral("total_flight_count")).toInt())));
        read.setRobotStatistics(statistics);
    }

    const QJsonObject timeSync = entry.value(QStringLiteral("time_sync")).toObject();
    if (timeSync.contains(QStringLiteral("video_offset")))
        read.setVideoOffset(Time(timeSync.value(QStringLiteral("video_offset")).toDouble(), usec, true));

    const QJsonObject files = entry.value(QStringLiteral("files")).toObject();
    const auto text = [&files](const char* key) { return files.value(QLatin1String(key)).toString(); };
    read.setFlightLogFilePath(text("av_log"));
    if (!text("av_log_debug").isEmpty())
        read.setDebugFilesPaths({text("av_log_debug")});
    read.setObcBagFilePath(text("obc_bag"));
    if (!text("lidar_metadata").isEmpty())
        read.setLidarMetadataFilesPaths({text("lidar_metadata")});
    read.setHasLidar(!text("lidar_metadata").isEmpty());
    const QString prefix = text("camera_prefix");
    if (!prefix.isEmpty()) {
        QStringList videos;
        const int count = files.value(QStringLiteral("rgb_videos_count")).toInt();
        for (int i = 1; i <= count; ++i)
            videos << QStringLiteral("%1_%2.MP4").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
        read.setVideoFilesPaths(videos);
        // Set without knowing whether the picture exists; findFlights drops the path when it does
        // not.
        read.setThumbnailFilePath(prefix + QStringLiteral(".JPG"));
        if (!text("thermal_log").isEmpty())
            read.setThermalVideoFilePath(prefix + QStringLiteral("_thermal.MP4"));
    }
    // Set outside the prefix block, as this path comes complete from the entry and does not depend
    // on the camera prefix.
    read.setThermalVideoMetaDataFilePath(text("thermal_log"));
    read.setHasThermal(!text("thermal_log").isEmpty());
    data = read;
    return true;
}

QList<FlightDescriptorData> Tarvo3FlightFinder::logbookFlights(const FlightLogbook& logbook)
{
    QList<FlightDescriptorData> flights;
    for (const QJsonDocument& entry : logbook.entries()) {
        FlightDescriptorData data;
        if (fromLogbookEntry(entry.object(), data))
            flights << data;
        else
            qCWarning(lcIngest) << "Logbook entry without a flight uid skipped";
    }
    return flights;
}

QList<FlightDescriptorData> Tarvo3FlightFinder::findFlights(const QList<FlightDescriptorData>& flights,
                                                            const StoragePathTranslation& translation,
                                                            const QString& cameraRoot,
                                                            QSharedPointer<FileManager> files, TaskInfoPtr info,
                                                            bool listIdle)
{
    // A caller without a file manager gets a default one; the shared pointer holds it, so the
    // client reference below stays valid to the end.
    if (!files)
        files = QSharedPointer<FileManager>::create();
    const FileClient& client = files->client();
    // A delete or an export killed in a folder left its files hidden there:
    // they are put back (or removed) before the flight's files are looked
    // for, once for each folder.
    QSet<QString> tidied;
    // Gives the local path, or an empty text when it cannot be used. Were the existence check made
    // before the tidying, a log still hidden would look missing and its whole flight would be
    // dropped.
    const auto present = [&](const QString& path) {
        const QString local = translate(path, translation, cameraRoot);
        if (local.isEmpty())
            return QString();
        const QString folder = QFileInfo(local).absolutePath();
        if (!tidied.contains(folder)) {
            tidied.insert(folder);
            client.tidyInterrupted(folder);
        }
        return client.exists(local) ? local : QString();
    };
    const auto presentAll = [&](const QStringList& paths) {
        QStringList locals;
        for (const QString& path : paths) {
            const QString local = present(path);
            if (!local.isEmpty())
                locals << local;
        }
        return locals;
    };

    QList<FlightDescriptorData> found;
    const quint64 total = quint64(flights.size());
    if (info)
        info->setProgress(0, total);
    quint64 done = 0;
    for (const FlightDescriptorData& flight : flights) {
        if (info && info->isAbortRequested()) {
            info->setResult(Tasks::Aborted, tr("Search aborted"));
            return found;
        }
        ++done;
        // Left out before any path is looked up, so an idle flight costs no file access; it still
        // counts as done for the progress.
        if (flight.phase() == 0 && !listIdle) {
            if (info)
                info->setProgress(done, total);
            continue;
        }
        FlightDescriptorData data = flight;
        // The log goes first, as a flight without it is dropped before its other files are looked
        // up. Paths are read from the untouched flight and written to the copy, because the
        // warning needs the drone's original path.
        data.setFlightLogFilePath(present(flight.flightLogFilePath()));
        if (data.flightLogFilePath().isEmpty()) {
            qCWarning(lcIngest) << "Flight log not on the drone's storages, flight skipped:" << flight.uuid()
                                 << flight.flightLogFilePath();
            if (info)
                info->setProgress(done, total);
            continue;
        }
        data.setVideoFilesPaths(presentAll(flight.videoFilesPaths()));
        data.setThermalVideoFilePath(present(flight.thermalVideoFilePath()));
        data.setThermalVideoMetaDataFilePath(present(flight.thermalVideoMetaDataFilePath()));
        data.setThumbnailFilePath(present(flight.thumbnailFilePath()));
        data.setDebugFilesPaths(presentAll(flight.debugFilesPaths()));
        data.setObcBagFilePath(present(flight.obcBagFilePath()));
        data.setLidarMetadataFilesPaths(presentAll(flight.lidarMetadataFilesPaths()));
        // Built after the paths were translated and the missing ones dropped, as the client can
        // measure local paths only.
        QList<SourcePath> sources;
        for (const QString& path : data.flightFiles())
            sources << SourcePath(path);
        data.setFlightFilesSize(client.totalSize(sources));
        found << data;
        if (info)
            info->setProgress(done, total);
    }
    if (info)
        info->setSucceeded(QString());
    return found;
}

} // namespace korv
