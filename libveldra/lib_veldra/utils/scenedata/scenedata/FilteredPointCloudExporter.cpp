#include "FilteredPointCloudExporter.h"

#include <scenedata/Filtering.h>
#include <scenedata/LasLoader.h>
#include <scenedata/PcdLoader.h>
#include <scenedata/TrajectoryData.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>

namespace korv {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("korv::FilteredPointCloudExporter", text);
}

void setMetric(const QSharedPointer<TaskInfo>& info, const QString& key, const QVariant& value)
{
    info->editMetrics([&](QVariantMap& metrics) { metrics.insert(key, value); });
}

} // namespace

bool FilteredPointCloudExporter::filterAndSaveLasFiles(const QList<MapExportInfo>& files, const QString& lasPath,
                                                       const KeepFunction& keep, QSharedPointer<TaskInfo> info)
{
    const QSharedPointer<TaskInfo> saving = info->addSubTask(tr("Saving files"), QString(), QString());
    QList<QSharedPointer<TaskInfo>> loading;
    loading.reserve(files.size());
    for (const MapExportInfo& file : files)
        loading.append(info->addSubTask(tr("Loading and filtering file") + QLatin1Char(' ')
                                            + file.fileInfo.absoluteFilePath(),
                                        QString(), QString()));

    QList<ColoredDataPoint> exported;
    quint64 pointsBefore = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MapExportInfo& file = files.at(i);
        const QSharedPointer<TaskInfo>& task = loading.at(i);
        const QString index = QString::number(i);
        task->start();
        setMetric(info, QStringLiteral("dataHasTimeInfo") + index, file.dataHasTimeInfo);

        QList<ColoredDataPoint> points;
        const QString suffix = file.fileInfo.suffix().toLower();
        if (suffix == QLatin1String("pcd")) {
            points = PcdLoader::decode(file.fileInfo.absoluteFilePath(), task,
                                       &Filtering::filterPointCloudAroundOrigin,
                                       TrajectoryData::MaplabRotationPoints);
            setMetric(info, QStringLiteral("dataType") + index, QStringLiteral("pcd"));
        } else if (suffix == QLatin1String("las")) {
            points = LasLoader::decode(file.fileInfo.absoluteFilePath(), task);
            setMetric(info, QStringLiteral("dataType") + index, QStringLiteral("las"));
        }
        pointsBefore += quint64(points.size());

        if (info->isAbortRequested())
            return false;

        for (ColoredDataPoint& point : points) {
            if (!keep || keep(point, file.dataHasTimeInfo))
                exported.append(point);
        }
    }
    setMetric(info, QStringLiteral("numPointsBefore"), pointsBefore);
    setMetric(info, QStringLiteral("numPointsAfter"), qint64(exported.size()));

    bool written = false;
    if (!exported.isEmpty()) {
        saving->start();
        written = LasLoader::encode(lasPath, exported, LasHeader::PointDataRecordFormat1, saving);
        saving->setResult(written, QString());
    }
    info->setResult(written,
                    tr("An error occurred while exporting the LAS file. Make sure to select a file path that "
                       "doesn't contain any special characters, and that some points are still visible."));
    return written;
}

} // namespace korv
