#pragma once

#include <tasks/tasks_export.h>

#include <QObject>
#include <QSharedPointer>

namespace korv {

class Task;
class TaskInfo;

/// A task, shared by whoever needs it (the scheduler, result handlers). Made
/// from a `Task` pointer so that Qt's guarded pointers to it stay valid.
using TaskPtr = QSharedPointer<Task>;
/// The information of a task (title, progress, outcome), shared between the
/// task, its workers and the views.
using TaskInfoPtr = QSharedPointer<TaskInfo>;
/// The 64-bit identifier of a task: its information's `uid`.
using TaskId = quint64;

namespace Tasks {
Q_NAMESPACE_EXPORT(TASKS_EXPORT)

/// Outcome of a task. Any other value (one stored by a newer version, say)
/// is a valid value of the type, handled as an unknown outcome.
enum Result : int {
    NoResult = 0, ///< not finished yet
    Success = 1,
    Failure = 2,
    Aborted = 3,
};
Q_ENUM_NS(Result)

/// Life cycle of a task.
enum State {
    Waiting = 0,  ///< created, not started
    Running = 1,  ///< started, no outcome yet
    Finished = 2, ///< an outcome was recorded
};
Q_ENUM_NS(State)

/// Registers the library's types with Qt, so that they travel in queued
/// signals and variants: `TaskPtr` (as "korv::TaskPtr"), `TaskInfoPtr` (as
/// "korv::TaskInfoPtr"), `Result` and `State`. Safe to call more than once.
TASKS_EXPORT void registerTypes();

} // namespace Tasks

} // namespace korv
