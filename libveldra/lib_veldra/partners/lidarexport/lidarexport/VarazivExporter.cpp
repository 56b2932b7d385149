#include <lidarexport/VarazivExporter.h>

#include <coretools/FilesUtils.h>
#include <robot/FlightDescriptorData.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korv {

bool VarazivExporter::exportLidarData(const FlightDescriptorData& flight, const QString& folder,
                                      QSharedPointer<TaskInfo> task)
{
    if (!QFileInfo::exists(flight.obcBagFilePath()) || flight.lidarMetadataFilesPaths().isEmpty())
        return false;

    const QStringList files = QStringList{flight.obcBagFilePath()} + flight.lidarMetadataFilesPaths();
    const QDir target(folder);
    // What the export makes, so that a failed one can take it away again:
    // the missing folders down to the target, and the copies of files that
    // were not there yet.
    const QStringList madeFolders = FilesUtils::missingFolders(target);
    QStringList madeCopies;
    for (const QString& file : files) {
        const QString copy = target.absoluteFilePath(QFileInfo(file).fileName());
        if (!QFileInfo::exists(copy) && !QFileInfo(copy).isSymLink())
            madeCopies.append(copy);
    }

    QString error;
    QString why;
    bool exported = FilesUtils::ensureFolder(target, &why);
    if (!exported)
        error = QCoreApplication::translate("VarazivExporter", "Cannot make the folder %1: %2").arg(folder, why);
    else
        exported = FilesUtils::copyFilesToDir(files, target, task, &error);
    if (!exported) {
        for (const QString& copy : madeCopies)
            QFile::remove(copy);
        FilesUtils::removeEmptyFolders(madeFolders);
    }
    if (!task)
        return exported;
    if (exported)
        task->setSucceeded(QString());
    else
        task->setFailed(QCoreApplication::translate("VarazivExporter", "Failed to export LIDAR data: %1").arg(error));
    return exported;
}

} // namespace korv
