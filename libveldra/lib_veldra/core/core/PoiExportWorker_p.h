#pragma once

#include <core/core_export.h>

#include <missiondraw/ShownPicture.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

namespace korv {

/// The work of the point-of-interest export: pictures as shown saved as
/// JPEG files into one folder, on a thread of the pool.
class CORE_EXPORT PoiExportWorker
{
public:
    PoiExportWorker() = delete;

    /// A snapshot's picture, its file name and its point's name.
    struct NamedPicture
    {
        QString name;
        QString point;
        /// Null for a snapshot without picture.
        ShownPicture picture;
    };

    /// Saves each picture, in order, as it is exported
    /// (`ShownPicture::exported`: its colours as set, its annotations drawn)
    /// as "JPEG" at quality 100 under its name followed by ".jpg" in the
    /// folder, each file whole or not at all. The pictures are decoded, drawn
    /// and written one at a time, and each is dropped before the next is
    /// decoded: the work takes the memory of one picture, however many there
    /// are. A name is used only as `FilesUtils::validateName` answers it
    /// unchanged and when its file stays inside the folder (an existing
    /// symbolic link must point into it); otherwise the picture is refused.
    /// Every picture is tried; progress is (i, n) after the i-th of the n
    /// that have one. Any picture not saved fails the task ("Could not save
    /// %1 of %2 pictures", followed by ": " and the reason the first picture
    /// that could not be written was not, the system's words for a file that
    /// failed); otherwise it succeeds, and its text names the points that
    /// had no picture to export, or whose picture could not be decoded
    /// (`PointOfInterestManager::withoutPictureText`): a point without a
    /// picture is no failure. The pictures are written beside their files
    /// and put in place together once every one is written (`StagedFiles`):
    /// a failed export leaves the folder exactly as it was, the user's files
    /// of the same names untouched. A file that is not a regular file (a
    /// device, a named pipe, a link to one) is never written into: its
    /// picture fails. On an abort request it stops at once, leaves the folder
    /// as it was too and answers false without an outcome (the task ends
    /// aborted). True when every picture was saved.
    static bool run(const QList<NamedPicture>& pictures, const QDir& folder, const TaskInfoPtr& info);

    /// The file of the name inside the folder (the name with ".jpg"), or an
    /// empty text when the name is refused (see `run`).
    static QString targetPath(const QDir& folder, const QString& name);
};

} // namespace korv
