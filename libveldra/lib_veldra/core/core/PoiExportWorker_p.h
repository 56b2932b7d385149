#pragma once

#include <core/core_export.h>

#include <tasks/TaskInfo.h>

#include <QDir>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace korv {

/// The work of the point-of-interest export: drawn pictures saved as JPEG
/// files into one folder, on a thread of the pool.
class CORE_EXPORT PoiExportWorker
{
public:
    PoiExportWorker() = delete;

    /// A picture with its annotations drawn in, and its file name.
    using NamedImage = QPair<QString, QImage>;

    /// Saves each picture, in order, as "JPEG" at quality 100 under its name
    /// followed by ".jpg" in the folder, each file whole or not at all. A
    /// name is used only as
    /// `FilesUtils::validateName` answers it unchanged and when its file stays
    /// inside the folder (an existing symbolic link must point into it);
    /// otherwise the picture is refused. Every picture is tried; progress is
    /// (i, n) after the i-th. `refusedBefore` counts pictures that were
    /// refused before the work started (their names were not file names).
    /// Any picture not saved fails the task ("Could not save %1 of %2
    /// pictures", followed by ": " and the reason the first picture that
    /// could not be written was not, the system's words for a file that
    /// failed); otherwise it succeeds, and its text names the points that
    /// had no picture to export, `withoutPicture`
    /// (`PointOfInterestManager::withoutPictureText`): a point without a
    /// picture is no failure. The pictures are written beside their
    /// files and put in place together once every one is written
    /// (`StagedFiles`): a failed export leaves the folder exactly as it was,
    /// the user's files of the same names untouched. A file that is not a
    /// regular file (a device, a named pipe, a link to one) is never written
    /// into: its picture fails. On an abort request it stops at once, leaves
    /// the folder as it was too and answers false without an outcome (the
    /// task ends aborted). True when every picture was saved.
    static bool run(const QList<NamedImage>& pictures, int refusedBefore, const QDir& folder, const TaskInfoPtr& info,
                    const QStringList& withoutPicture = {});

    /// The file of the name inside the folder (the name with ".jpg"), or an
    /// empty text when the name is refused (see `run`).
    static QString targetPath(const QDir& folder, const QString& name);
};

} // namespace korv
