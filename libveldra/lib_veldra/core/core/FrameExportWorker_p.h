#pragma once

#include <core/IVeldra.h>
#include <core/core_export.h>

#include <imaging/VideoInfoReader.h>
#include <tasks/TaskInfo.h>
#include <units/Time.h>
#include <videodeck/FrameExporter.h>

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

namespace korv {

/// The work of the frame export: which frames a range asks for, and the
/// worker that saves them (with an optional Pix4D project and its templates)
/// on a thread of the pool.
///
/// The frames and the project are written beside their files and put in
/// place together once every step has succeeded (`StagedFiles`), so a failed
/// or aborted export never changes a file of the user's; the template copies,
/// which never replace a file, are removed again when the export fails.
class CORE_EXPORT FrameExportWorker
{
public:
    FrameExportWorker() = delete;

    /// The frames from `start` to `end` (inclusive) every `interval`, in that
    /// order: the k-th at start + k × interval on the flight's clock (a
    /// millionth of the interval of tolerance at the end absorbs rounding),
    /// its time on the video's clock that minus `videoOffset` (valid only
    /// when both are), its file name "<baseName>-<video time in whole
    /// milliseconds, truncated towards zero>.jpg" through
    /// `FilesUtils::validateName` (empty when refused). An interval that is
    /// not a positive time gives no frame.
    static QList<FrameExporter::Frame> findFramesToExport(const QString& baseName, const Time& start, const Time& end,
                                                          const Time& interval, const Time& videoOffset);

    /// Saves the frames from the videos into the folder, one sub-task per
    /// video, then writes the project and copies the templates when asked.
    /// Records the task's outcome: success, or a failure whose text names
    /// the first step that failed and why ("Failed to export frames: " with
    /// the frame exporter's reason or the number of frames that no video
    /// holds, "Failed to generate Pix4D project: ...", "Failed to copy Pix4D
    /// project templates: ..."); the steps after a failed one are not tried.
    /// A frame that no video holds counts as a frame that could not be
    /// exported; so does one whose name is not a regular file in the folder
    /// (a device, a named pipe, a link to one). Whichever step fails, the
    /// folder is left as it was: nothing is put in place, the template copies
    /// made are removed, the user's files stay untouched. On an abort
    /// request it removes what it made (`abortExportFrames`) and answers
    /// false without an outcome (the task then ends aborted). True when the
    /// task succeeded.
    static bool run(const QString& baseName, const QList<FrameExporter::Frame>& frames,
                    const QList<VideoInfo>& videos, const QDir& folder, const IVeldra::Pix4dProjectOptions& options,
                    const TaskInfoPtr& info);

    /// The clean-up of an aborted export: removes the project file when a
    /// path is given (give it only when the export made the file), the
    /// template copies listed (those the export made), and the frames the
    /// groups made. Always false.
    static bool abortExportFrames(const QDir& folder, const QList<FrameExporter::Video>& groups,
                                  const QString& projectPath, const QStringList& templateCopies = {});
};

} // namespace korv
