#include "core/FrameExportWorker_p.h"

#include "core/CoreLogging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/StagedFiles.h>
#include <photogramexport/Pix4dProjectWriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace korv {

namespace {

// The worker's texts belong to the central object that runs it.
QString veldraText(const char* text)
{
    return QCoreApplication::translate("korv::Veldra", text);
}

// The template files of the folder that are not there yet.
QStringList missingTemplates(const QDir& folder)
{
    QStringList missing;
    for (const QString& name : {Pix4dProjectWriter::RobustTemplateName, Pix4dProjectWriter::FastTemplateName}) {
        const QString path = folder.absoluteFilePath(name + Pix4dProjectWriter::TemplateExtension);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            missing.append(path);
    }
    return missing;
}

} // namespace

QList<FrameExporter::Frame> FrameExportWorker::findFramesToExport(const QString& baseName, const Time& start,
                                                                  const Time& end, const Time& interval,
                                                                  const Time& videoOffset)
{
    QList<FrameExporter::Frame> frames;
    const double step = interval.value(sec);
    if (!interval.isValid() || !(step > 0))
        return frames;
    const double first = start.value(sec);
    const double last = end.value(sec);
    // start + k × interval rather than a running sum: no drift over a long
    // range, and the last frame is not lost to a rounding error.
    const double count = std::floor((last - first) / step + 1e-6);
    if (!(count >= 0))
        return frames;
    for (qint64 k = 0; k <= static_cast<qint64>(count); ++k) {
        const Time t = Time(first + static_cast<double>(k) * step, sec, start.isValid() && end.isValid())
                           .toUnit(start.unit());
        const Time videoTime = t - videoOffset;
        // Whole milliseconds, truncated towards zero, of a time first rounded
        // to the microsecond (10.3 s is 10300 ms, not 10299).
        const double micro = std::round(videoTime.value(msec) * 1000.0) / 1000.0;
        const qint64 millis = static_cast<qint64>(std::trunc(micro));
        frames.append(FrameExporter::Frame{videoTime,
                                           FilesUtils::validateName(QStringLiteral("%1-%2.jpg").arg(baseName).arg(millis)),
                                           false});
    }
    return frames;
}

bool FrameExportWorker::run(const QString& baseName, const QList<FrameExporter::Frame>& frames,
                            const QList<VideoInfo>& videos, const QDir& folder, const IVeldra::Pix4dProjectOptions& options,
                            const TaskInfoPtr& info)
{
    QStringList images;
    for (const FrameExporter::Frame& frame : frames)
        images.append(folder.filePath(frame.fileName));
    qCWarning(lcCore) << "Frames to export:" << images.size();

    QList<FrameExporter::Video> groups = FrameExporter::mapTimes(frames, videos);
    const QString projectName = FilesUtils::validateName(baseName + QStringLiteral(".p4d"));
    const QString projectPath = projectName.isEmpty() ? QString() : folder.filePath(projectName);

    QList<TaskInfoPtr> subTasks;
    qint64 mapped = 0;
    for (const FrameExporter::Video& group : groups) {
        const TaskInfoPtr subTask = info->addSubTask(veldraText("Export frames"), QString(), QString());
        subTask->setWeight(group.frames.size());
        subTasks.append(subTask);
        mapped += group.frames.size();
    }

    // The first step that fails gives the task its text, with its reason;
    // the steps after it are not tried.
    QString failure;
    // The frames and the project are written beside their files and put in
    // place together at the end: a failed or aborted export leaves the
    // user's files of the same names as they were.
    StagedFiles staged;
    for (int i = 0; i < groups.size(); ++i) {
        const QString file = groups[i].info.filePath;
        qCWarning(lcCore) << "Frames to export in" << file << ":" << groups[i].frames.size();
        if (failure.isEmpty() && !FrameExporter::exportFrames(groups[i], folder, subTasks[i], &staged)) {
            const QString reason = subTasks[i]->message().isEmpty()
                ? veldraText("could not export frames from %1").arg(file)
                : subTasks[i]->message();
            failure = veldraText("Failed to export frames: %1").arg(reason);
        }
        if (!failure.isEmpty())
            qCWarning(lcCore) << "Could not export frames from" << file;
        if (info->isAbortRequested())
            return abortExportFrames(folder, groups, QString());
    }
    // A requested frame that no video holds was not exported either.
    if (mapped < frames.size()) {
        qCWarning(lcCore) << "Frames outside the videos:" << frames.size() - mapped;
        if (failure.isEmpty())
            failure = veldraText("Failed to export frames: %1 of %2 frames lie outside the videos")
                          .arg(frames.size() - mapped)
                          .arg(frames.size());
    }

    if (options.exportProject && failure.isEmpty()) {
        QString why;
        const QString stagedProject = projectPath.isEmpty() ? QString() : staged.stage(projectPath, &why);
        if (stagedProject.isEmpty() && !why.isEmpty()) {
            failure = veldraText("Failed to generate Pix4D project: %1").arg(why);
        } else if (stagedProject.isEmpty()
                   || !Pix4dProjectWriter::writeProject(
                       images, stagedProject, options.fast ? Pix4dProjectWriter::Fast : Pix4dProjectWriter::Robust)) {
            failure = veldraText("Failed to generate Pix4D project: %1 could not be written")
                          .arg(projectPath.isEmpty() ? baseName + QStringLiteral(".p4d") : projectPath);
        }
    }
    if (info->isAbortRequested())
        return abortExportFrames(folder, groups, QString());

    QStringList templatesMade;
    if (options.exportTemplates && failure.isEmpty()) {
        const QStringList missing = missingTemplates(folder);
        const bool copied = Pix4dProjectWriter::copyTemplates(folder);
        for (const QString& path : missing) {
            if (QFileInfo::exists(path))
                templatesMade.append(path);
        }
        if (!copied) {
            qCWarning(lcCore) << "Could not copy Pix4D templates";
            failure = missing.size() < 2
                ? veldraText("Failed to copy Pix4D project templates: %1 already holds templates of those names")
                      .arg(folder.absolutePath())
                : veldraText("Failed to copy Pix4D project templates: they could not be written into %1")
                      .arg(folder.absolutePath());
        }
    }
    if (info->isAbortRequested())
        return abortExportFrames(folder, groups, QString(), templatesMade);
    QString why;
    if (failure.isEmpty() && !staged.commit(&why))
        failure = veldraText("Failed to export frames: %1").arg(why);
    if (!failure.isEmpty()) {
        // A failed export leaves nothing it made: a failed project or
        // template copy takes the frames away too.
        abortExportFrames(folder, groups, QString(), templatesMade);
        info->setFailed(failure);
        return false;
    }
    info->setSucceeded(QString());
    return true;
}

bool FrameExportWorker::abortExportFrames(const QDir& folder, const QList<FrameExporter::Video>& groups,
                                          const QString& projectPath, const QStringList& templateCopies)
{
    if (!projectPath.isEmpty() && QFileInfo::exists(projectPath) && !QFile::remove(projectPath))
        qCWarning(lcCore) << "Could not remove the project file" << projectPath;
    if (templateCopies.size() == 2) {
        // Both copies are this export's: the writer removes what it made.
        Pix4dProjectWriter::abortCopyTemplates(folder);
    } else {
        for (const QString& path : templateCopies) {
            if (!QFile::remove(path))
                qCWarning(lcCore) << "Could not remove the template copy" << path;
        }
    }
    FrameExporter::abortExportedFrames(groups, folder);
    return false;
}

} // namespace korv
