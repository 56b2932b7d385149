#pragma once

// Reporting to an optional task: the readers, writers and filters of the
// library accept a null task information and then report nothing.

#include <tasks/TaskInfo.h>

namespace korv::detail {

/// Progress, log lines and task updates of the scene files go out once per
/// this many points, lines or cells.
constexpr quint64 ProgressStep = 65536;

inline void reportProgress(const TaskInfoPtr& info, quint64 current, quint64 total)
{
    if (info)
        info->setProgress(current, total);
}

inline void reportSuccess(const TaskInfoPtr& info)
{
    if (info)
        info->setSucceeded(QString());
}

inline void reportFailure(const TaskInfoPtr& info, const QString& text)
{
    if (info)
        info->setFailed(text);
}

} // namespace korv::detail
