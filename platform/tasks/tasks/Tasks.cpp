/*
 * Registers the pointer and identifier aliases under their namespace-qualified spelling, because
 * Qt looks up queued signal arguments by type name.
 */
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/Tasks.h>

#include <QMetaType>

namespace korv {

namespace Tasks {
void registerTypes()
{
    qRegisterMetaType<TaskPtr>("korv::TaskPtr");
    qRegisterMetaType<TaskInfoPtr>("korv::TaskInfoPtr");
    qRegisterMetaType<TaskId>("korv::TaskId");
    qRegisterMetaType<Result>();
    qRegisterMetaType<State>();
}
} // namespace Tasks

} // namespace korv
