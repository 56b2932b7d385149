#pragma once

// Reporting to an optional task: the readers, writers and filters of the
// library accept a null task information and then report nothing (no
// progress, no outcome, no sub-tasks, no metrics) and never see an abort.
//
// Their task texts (outcomes and sub-task titles) pass through Qt's
// translation in the context of the reporting class, which declares its `tr`
// with Q_DECLARE_TR_FUNCTIONS.

#include <tasks/TaskInfo.h>

#include <QString>
#include <QVariant>

namespace korv::detail {

/// Progress, log lines and task updates of the scene files go out once per
/// this many points, lines or cells.
constexpr quint64 ProgressStep = 65536;

/// True for the indices 0, ProgressStep, 2 × ProgressStep, ... at which
/// progress is reported.
constexpr bool isProgressStep(quint64 index)
{
    return index % ProgressStep == 0;
}

inline void reportStart(const TaskInfoPtr& info)
{
    if (info)
        info->start();
}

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

inline void reportResult(const TaskInfoPtr& info, bool success, const QString& failureText)
{
    if (info)
        info->setResult(success, failureText);
}

/// A sub-task of `info` with the given title (empty description and id); null
/// without a task.
inline TaskInfoPtr addSubTask(const TaskInfoPtr& info, const QString& title)
{
    return info ? info->addSubTask(title, QString(), QString()) : TaskInfoPtr();
}

inline bool isAbortRequested(const TaskInfoPtr& info)
{
    return info && info->isAbortRequested();
}

inline void setMetric(const TaskInfoPtr& info, const QString& key, const QVariant& value)
{
    if (info)
        info->editMetrics([&key, &value](QVariantMap& metrics) { metrics.insert(key, value); });
}

} // namespace korv::detail
