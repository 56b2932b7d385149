#include "FilteredPointCloudExporter.h"

#include <scenedata/Filtering.h>
#include <scenedata/LasLoader.h>
#include <scenedata/PcdLoader.h>
#include <scenedata/TaskReporting.h>
#include <scenedata/TrajectoryData.h>

namespace korv {

using detail::setMetric;

bool FilteredPointCloudExporter::filterAndSaveLasFiles(const QList<MapExportInfo>& files, const QString& lasPath,
                                                       const KeepFunction& keep, QSharedPointer<TaskInfo> info)
{
    const TaskInfoPtr saving = detail::addSubTask(info, tr("Saving files"));
    QList<TaskInfoPtr> loading;
    loading.reserve(files.size());
    for (const MapExportInfo& file : files) {
        loading.append(
            detail::addSubTask(info, tr("Loading and filtering file") + QLatin1Char(' ') + file.fileInfo.absoluteFilePath()));
        // A file that does not read is skipped: its step shows why, the
        // export goes on with the others.
        if (loading.last())
            loading.last()->setIgnoreErrors(true);
    }

    QList<ColoredDataPoint> exported;
    quint64 pointsBefore = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MapExportInfo& file = files.at(i);
        const TaskInfoPtr& task = loading.at(i);
        const QString index = QString::number(i);
        detail::reportStart(task);
        setMetric(info, QStringLiteral("dataHasTimeInfo") + index, file.dataHasTimeInfo);

        QList<ColoredDataPoint> points;
        // Only a LAS file's points can carry their recording times (point
        // formats 1 and 3; format 2 reads without): a PCD file of x, y, z and
        // a colour has none, and is never tested by time.
        bool readsTimes = false;
        const QString suffix = file.fileInfo.suffix().toLower();
        if (suffix == QLatin1String("pcd")) {
            points = PcdLoader::decode(file.fileInfo.absoluteFilePath(), task,
                                       &Filtering::filterPointCloudAroundOrigin,
                                       TrajectoryData::MaplabRotationPoints);
            setMetric(info, QStringLiteral("dataType") + index, QStringLiteral("pcd"));
        } else if (suffix == QLatin1String("las")) {
            points = LasLoader::decode(file.fileInfo.absoluteFilePath(), task);
            readsTimes = true;
            setMetric(info, QStringLiteral("dataType") + index, QStringLiteral("las"));
        }
        pointsBefore += quint64(points.size());

        if (detail::isAbortRequested(info))
            return false;

        const bool mayHaveTimes = file.dataHasTimeInfo && readsTimes;
        for (ColoredDataPoint& point : points) {
            if (!keep || keep(point, mayHaveTimes && point.timeRecorded().isValid()))
                exported.append(point);
        }
    }
    setMetric(info, QStringLiteral("numPointsBefore"), pointsBefore);
    setMetric(info, QStringLiteral("numPointsAfter"), qint64(exported.size()));

    if (exported.isEmpty()) {
        detail::reportFailure(info, pointsBefore == 0 ? tr("The flight's point clouds hold no point to export")
                                                      : tr("No point is inside the chosen time and height"));
        return false;
    }
    detail::reportStart(saving);
    const bool written = LasLoader::encode(lasPath, exported, LasHeader::PointDataRecordFormat1, saving);
    detail::reportResult(saving, written, QString());
    // A file that could not be written fails with the writer's reason.
    detail::reportResult(info, written, saving ? saving->firstMessage() : QString());
    return written;
}

} // namespace korv
