#include <lidarexport/VarazivExporter.h>

#include <coretools/FilesUtils.h>
#include <robot/FlightDescriptorData.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korv {

bool VarazivExporter::exportLidarData(const FlightDescriptorData& flight, const QString& folder,
                                      QSharedPointer<TaskInfo> task)
{
    if (!QFileInfo::exists(flight.obcBagFilePath()) || flight.lidarMetadataFilesPaths().isEmpty())
        return false;

    const QStringList files = QStringList{flight.obcBagFilePath()} + flight.lidarMetadataFilesPaths();
    const QDir target(folder);
    const bool exported = FilesUtils::ensureFolder(target) && FilesUtils::copyFilesToDir(files, target, task);
    if (!task)
        return exported;
    if (exported)
        task->setSucceeded(QString());
    else
        task->setFailed(QCoreApplication::translate("VarazivExporter", "Failed to export LIDAR data"));
    return exported;
}

} // namespace korv
