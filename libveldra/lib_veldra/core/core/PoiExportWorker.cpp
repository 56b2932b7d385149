/*
 * Saves pictures as JPEG files in one folder, as a single all-or-nothing step. Each name is first
 * turned into a path that must stay inside the folder; the picture is then encoded into a staged
 * file. Failures are counted while the loop goes on, and the staged files are committed only when
 * the count is still zero. The outcome is left in the task info, except after an abort.
 */
#include "core/PoiExportWorker_p.h"

#include "core/CoreLogging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/StagedFiles.h>
#include <coretools/WholeFileWriter.h>
#include <mission/IPointOfInterest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace korv {

QString PoiExportWorker::targetPath(const QDir& folder, const QString& name)
{
    if (name.isEmpty() || FilesUtils::validateName(name) != name)
        return QString();
    // The picture is written as JPEG: its file says so.
    const QString path = folder.absoluteFilePath(name + QStringLiteral(".jpg"));
    const QFileInfo file(path);
    // Compares the cleaned parent folder with the target folder, so a name that leads into another
    // folder is refused.
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder.absolutePath()))
        return QString();
    if (file.isSymLink()) {
        // The canonical path is empty for a link whose target does not exist, which refuses it
        // too. Both sides are resolved, so a folder that is itself reached through a link still
        // matches.
        const QString target = file.canonicalFilePath();
        if (target.isEmpty() || QFileInfo(target).absolutePath() != QFileInfo(folder.absolutePath()).canonicalFilePath())
            return QString();
    }
    return path;
}

bool PoiExportWorker::run(const QList<NamedPicture>& pictures, const QDir& folder, const TaskInfoPtr& info)
{
    QStringList withoutPicture;
    // Several snapshots can share one point, so its name is listed once.
    const auto noPicture = [&withoutPicture](const QString& point) {
        if (!withoutPicture.contains(point))
            withoutPicture.append(point);
    };
    int n = 0;
    for (const NamedPicture& named : pictures)
        n += named.picture.isNull() ? 0 : 1;
    int done = 0;
    int failures = 0;
    // Why the first picture that could not be written was not.
    QString reason;
    // Each picture is written beside its file and put in place with the
    // others once all are written: a failed or aborted export leaves the
    // folder as it was, the user's files of the same names untouched.
    StagedFiles files;
    for (const NamedPicture& named : pictures) {
        if (named.picture.isNull()) {
            noPicture(named.point);
            continue;
        }
        const QString path = targetPath(folder, named.name);
        if (path.isEmpty()) {
            qCWarning(lcCore) << "Refused the POI picture name" << named.name;
            ++failures;
        } else if (const QImage image = named.picture.exported(); image.isNull()) {
            noPicture(named.point);
        } else {
            qCDebug(lcCore) << "Saving POI:" << path;
            QString why;
            const QString staged = files.stage(path, &why);
            WholeFileWriter file(staged);
            // The steps stop at the first failure, so the file is committed only after the whole
            // picture was encoded into it. An error of the file then explains the failure; without
            // one, the encoder is named.
            const bool saved =
                !staged.isEmpty() && file.open(QIODevice::WriteOnly) && image.save(&file, "JPEG", 100) && file.commit();
            if (!saved) {
                if (why.isEmpty())
                    why = file.failed() ? file.errorString() : QStringLiteral("the picture cannot be encoded");
                qCWarning(lcCore).noquote().nospace() << "Could not save the POI picture " << path << ": " << why;
                if (reason.isEmpty())
                    reason = why;
                ++failures;
            }
        }
        info->setProgress(static_cast<quint64>(++done), static_cast<quint64>(n));
        if (info->isAbortRequested())
            return false;
    }
    QString why;
    // The files go in place together, so a failed commit counts all n pictures as failed.
    if (failures == 0 && !files.commit(&why)) {
        qCWarning(lcCore).noquote() << "Could not put the POI pictures in place:" << why;
        failures = n;
        reason = why;
    }
    if (failures > 0) {
        QString text =
            QCoreApplication::translate("korv::Veldra", "Could not save %1 of %2 pictures").arg(failures).arg(n);
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        info->setFailed(text);
        return false;
    }
    info->setSucceeded(PointOfInterestManager::withoutPictureText(withoutPicture));
    return true;
}

} // namespace korv
