#include "core/PoiExportWorker_p.h"

#include "core/CoreLogging_p.h"

#include <coretools/FilesUtils.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace korv {

QString PoiExportWorker::targetPath(const QDir& folder, const QString& name)
{
    if (name.isEmpty() || FilesUtils::validateName(name) != name)
        return QString();
    // The picture is written as JPEG: its file says so.
    const QString path = folder.absoluteFilePath(name + QStringLiteral(".jpg"));
    const QFileInfo file(path);
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder.absolutePath()))
        return QString();
    if (file.isSymLink()) {
        const QString target = file.canonicalFilePath();
        if (target.isEmpty() || QFileInfo(target).absolutePath() != QFileInfo(folder.absolutePath()).canonicalFilePath())
            return QString();
    }
    return path;
}

bool PoiExportWorker::run(const QList<NamedImage>& pictures, int refusedBefore, const QDir& folder,
                          const TaskInfoPtr& info)
{
    const int n = pictures.size();
    int failures = refusedBefore;
    for (int i = 0; i < n; ++i) {
        const QString path = targetPath(folder, pictures[i].first);
        if (path.isEmpty()) {
            qCWarning(lcCore) << "Refused the POI picture name" << pictures[i].first;
            ++failures;
        } else {
            qCDebug(lcCore) << "Saving POI:" << path;
            QSaveFile file(path);
            const bool saved = file.open(QIODevice::WriteOnly) && pictures[i].second.save(&file, "JPEG", 100)
                               && file.commit();
            if (!saved) {
                qCWarning(lcCore) << "Could not save the POI picture" << path << file.errorString();
                ++failures;
            }
        }
        info->setProgress(static_cast<quint64>(i + 1), static_cast<quint64>(n));
        if (info->isAbortRequested())
            return false;
    }
    if (failures > 0) {
        info->setFailed(QCoreApplication::translate("korv::Veldra", "Could not save %1 of %2 pictures")
                            .arg(failures)
                            .arg(n + refusedBefore));
        return false;
    }
    info->setSucceeded(QString());
    return true;
}

} // namespace korv
