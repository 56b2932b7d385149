#include "core/PoiExportWorker_p.h"

#include "core/CoreLogging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/WholeFileWriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace korv {

namespace {

// Takes away the pictures a failed or aborted export wrote.
void removePictures(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!QFile::remove(path))
            qCWarning(lcCore) << "Could not remove the POI picture" << path;
    }
}

} // namespace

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
    // Why the first picture that could not be written was not.
    QString reason;
    // The pictures written where no file was: a failed export takes them away.
    QStringList made;
    for (int i = 0; i < n; ++i) {
        const QString path = targetPath(folder, pictures[i].first);
        if (path.isEmpty()) {
            qCWarning(lcCore) << "Refused the POI picture name" << pictures[i].first;
            ++failures;
        } else {
            qCDebug(lcCore) << "Saving POI:" << path;
            const bool existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
            WholeFileWriter file(path);
            const bool saved = file.open(QIODevice::WriteOnly) && pictures[i].second.save(&file, "JPEG", 100)
                               && file.commit();
            if (!saved) {
                const QString why = file.failed() ? file.errorString() : QStringLiteral("the picture cannot be encoded");
                qCWarning(lcCore).noquote().nospace() << "Could not save the POI picture " << path << ": " << why;
                if (reason.isEmpty())
                    reason = why;
                ++failures;
            } else if (!existed) {
                made.append(path);
            }
        }
        info->setProgress(static_cast<quint64>(i + 1), static_cast<quint64>(n));
        if (info->isAbortRequested()) {
            removePictures(made);
            return false;
        }
    }
    if (failures > 0) {
        removePictures(made);
        QString text = QCoreApplication::translate("korv::Veldra", "Could not save %1 of %2 pictures")
                           .arg(failures)
                           .arg(n + refusedBefore);
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        info->setFailed(text);
        return false;
    }
    info->setSucceeded(QString());
    return true;
}

} // namespace korv
