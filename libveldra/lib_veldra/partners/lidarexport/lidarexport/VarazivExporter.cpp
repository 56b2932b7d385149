#include <lidarexport/VarazivExporter.h>

#include <coretools/FilesUtils.h>
#include <coretools/StagedFiles.h>
#include <robot/FlightDescriptorData.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace korv {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("VarazivExporter", text);
}

// Copies the files into the folder, each under its own name, beside its
// target first; they are put in place together once all are copied.
bool copyAll(const QStringList& files, const QDir& folder, const QSharedPointer<TaskInfo>& task, QString* error)
{
    QSet<QString> names;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        if (names.contains(name)) {
            *error = tr("two files are named %1").arg(name);
            return false;
        }
        names.insert(name);
    }
    StagedFiles staged;
    const auto total = quint64(files.size());
    if (task)
        task->setProgress(0, total);
    quint64 done = 0;
    for (const QString& file : files) {
        const QFileInfo source(file);
        if (!source.isFile()) {
            *error = tr("%1 is not a file").arg(file);
            return false;
        }
        const QString copy = staged.stage(folder.absoluteFilePath(source.fileName()), error);
        if (copy.isEmpty() || !FilesUtils::copyFile(file, copy, error))
            return false;
        if (task)
            task->setProgress(++done, total);
    }
    return staged.commit(error);
}

} // namespace

bool VarazivExporter::exportLidarData(const FlightDescriptorData& flight, const QString& folder,
                                      QSharedPointer<TaskInfo> task)
{
    if (!QFileInfo::exists(flight.obcBagFilePath()) || flight.lidarMetadataFilesPaths().isEmpty())
        return false;

    const QStringList files = QStringList{flight.obcBagFilePath()} + flight.lidarMetadataFilesPaths();
    const QDir target(folder);
    // What the export makes, so that a failed one can take it away again:
    // the missing folders down to the target. The copies themselves go in
    // place only once all are made.
    const QStringList madeFolders = FilesUtils::missingFolders(target);

    QString error;
    QString why;
    bool exported = FilesUtils::ensureFolder(target, &why);
    if (!exported)
        error = tr("Cannot make the folder %1: %2").arg(folder, why);
    else
        exported = copyAll(files, target, task, &error);
    if (!exported)
        FilesUtils::removeEmptyFolders(madeFolders);
    if (!task)
        return exported;
    if (exported)
        task->setSucceeded(QString());
    else
        task->setFailed(tr("Failed to export LIDAR data: %1").arg(error));
    return exported;
}

} // namespace korv
