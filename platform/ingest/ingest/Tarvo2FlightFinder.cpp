/*
 * Builds flight descriptors from log files and matches videos to them by file name. The drive
 * searches list the folders of a fixed name at the drive roots; their results, or folders chosen
 * elsewhere, go into findFlights, which tidies those folders, lists logs and videos once, and then
 * makes one descriptor for each log that reads. The only changing state kept between calls here is
 * the test override of the drive roots, guarded by a mutex.
 */
#include <ingest/Tarvo2FlightFinder.h>

#include "IngestLogging_p.h"

#include <coretools/Leftovers.h>
#include <imaging/VideoInfoReader.h>
#include <logreader/LogDecoder.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>
#include <QUuid>

namespace korv {

namespace {

/// The namespace of the uuids of model-2 flights.
const QUuid Model2Flights(QStringLiteral("{6f1c2a4e-35d1-4b7a-9e02-7c3d9a51b8f0}"));

// Guards the override below, which a test may set while another thread searches the drives.
QMutex driveRootsMutex;
std::optional<QStringList> driveRootsForTesting;

QStringList driveRoots()
{
    {
        const QMutexLocker lock(&driveRootsMutex);
        // Tests whether an override is set, not whether it has entries: an empty list stands for a
        // computer without drives.
        if (driveRootsForTesting)
            return *driveRootsForTesting;
    }
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    }
    return roots;
}

QStringList storageFolders(const QString& name)
{
    QStringList folders;
    for (const QString& root : driveRoots()) {
        const QString folder = QDir(root).filePath(name);
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    return folders;
}

QStringList filesBelow(const QString& folder, const QStringList& patterns)
{
    QStringList files;
    QDirIterator it(folder, patterns, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator gives no fixed order; sorting by full path puts "..._001.MP4" before
    // "..._002.MP4" within a folder and makes repeated searches list alike.
    files.sort();
    return files;
}

/// How long the videos play one after the other: the flight's duration, as
/// its player shows it. Videos that do not read add nothing; invalid when
/// none reads.
Time videosLength(const QStringList& videos)
{
    Time length;
    // The sum starts at 0 with the first video that reads, so videos of 60 s and 30 s give 90 s,
    // while a list in which none reads leaves the time invalid instead of 0.
    for (const VideoInfo& video : VideoInfoReader::read(videos)) {
        if (video.isValid())
            length = Time((length.isValid() ? length.value(sec) : 0.0) + video.duration.value(sec), sec, true);
    }
    return length;
}

} // namespace

const QString Tarvo2FlightFinder::LogsFolderName = QStringLiteral("LOGS");
const QString Tarvo2FlightFinder::MediaFolderName = QStringLiteral("DCIM");
const QString Tarvo2FlightFinder::LogSuffix = QStringLiteral("vlog");

QStringList Tarvo2FlightFinder::findLogStorages()
{
    return storageFolders(LogsFolderName);
}

QStringList Tarvo2FlightFinder::findMediaStorages()
{
    return storageFolders(MediaFolderName);
}

void Tarvo2FlightFinder::setDriveRootsForTesting(const std::optional<QStringList>& roots)
{
    const QMutexLocker lock(&driveRootsMutex);
    driveRootsForTesting = roots;
}

QList<FlightDescriptorData> Tarvo2FlightFinder::findFlights(const QStringList& logPaths,
                                                            const QStringList& videoPaths, TaskInfoPtr info)
{
    // A delete or an export killed in these folders left its files hidden
    // there: they are put back (or removed) before the flights are looked for.
    QStringList searched = logPaths + videoPaths;
    searched.removeDuplicates();
    for (const QString& folder : std::as_const(searched))
        Leftovers::tidyBelow(folder);
    QStringList logs;
    for (const QString& folder : logPaths)
        logs << filesBelow(folder, {QStringLiteral("*.") + LogSuffix});
    QStringList videos;
    for (const QString& folder : videoPaths)
        videos << filesBelow(folder, {QStringLiteral("*.mp4"), QStringLiteral("*.MP4"), QStringLiteral("*.mov"),
                                      QStringLiteral("*.MOV")});

    QList<FlightDescriptorData> found;
    const quint64 total = quint64(logs.size());
    if (info)
        info->setProgress(0, total);
    quint64 done = 0;
    for (const QString& log : logs) {
        if (info && info->isAbortRequested()) {
            info->setResult(Tasks::Aborted, tr("Search aborted"));
            return found;
        }
        // Counted before the log is read, so skipped logs advance the progress too: with one
        // unreadable log among five it still ends at 5 of 5.
        ++done;
        LogFileDef def;
        QString error;
        if (!LogDecoder::readFileDef(log, &def, &error)) {
            qCWarning(lcIngest) << "Flight log skipped:" << error;
            if (info)
                info->setProgress(done, total);
            continue;
        }
        // The start in whole milliseconds goes into the uuid's name, after the drone's id and a
        // slash; changing this text or the namespace would give flights already known new uuids.
        const QString start = QString::number(qint64(def.timeStamp.value(msec)));
        FlightDescriptorData data(
            QUuid::createUuidV5(Model2Flights, def.robotId + QLatin1Char('/') + start).toString(QUuid::WithoutBraces));
        Identification* robot = data.editRobot();
        robot->setRobotType(DroneSpecType::Tarvo2);
        robot->editRobot()->setSerialNumber(def.robotId);
        robot->editRobot()->setFirmwareVersion(def.firmwareVersion);
        robot->editCamera()->setSerialNumber(def.payloadId);
        const QDateTime date = def.timeStamp.isValid()
            ? QDateTime::fromMSecsSinceEpoch(qint64(def.timeStamp.value(msec)), Qt::UTC)
            : QDateTime();
        data.setDateTime(date);
        data.setMission(def.missionName, def.flightName, def.flightNumber, date);
        data.setPhase(1);
        data.setFlightLogFilePath(QFileInfo(log).absoluteFilePath());
        // The closing underscore ends the match at the log's full name: "FLT1" takes
        // "FLT1_001.MP4" but not "FLT10_001.MP4". Letter case counts in this comparison, and the
        // video's folder plays no part.
        const QString stem = QFileInfo(log).completeBaseName() + QLatin1Char('_');
        QStringList own;
        for (const QString& video : videos) {
            if (QFileInfo(video).fileName().startsWith(stem))
                own << QFileInfo(video).absoluteFilePath();
        }
        data.setVideoFilesPaths(own);
        data.setDuration(videosLength(own));
        // Summed once the log and the videos are set, since the descriptor itself is asked for its
        // files; a file that has vanished adds 0.
        qint64 size = 0;
        for (const QString& path : data.flightFiles())
            size += QFileInfo(path).size();
        data.setFlightFilesSize(size);
        found << data;
        if (info)
            info->setProgress(done, total);
    }
    if (info)
        info->setSucceeded(QString());
    return found;
}

} // namespace korv
