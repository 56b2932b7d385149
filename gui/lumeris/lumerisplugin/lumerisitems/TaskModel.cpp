/*
 * Presents one task to QML by passing reads on to its information and its signals on as property
 * changes. Sub-tasks go into a list model of their own, whose rows are again objects of this type,
 * so nested tasks form a tree. Only the finished flag is stored here.
 */
#include "lumerisitems/TaskModel.h"

#include "lumerisitems/TaskListModel.h"

#include <QAbstractItemModel>

namespace korv {

TaskModel::TaskModel(TaskInfoPtr info, QObject* parent)
    : QObject(parent)
    , m_info(std::move(info))
    , m_subtasks(new TaskListModel(this))
{
    // The parameter has been moved from, so the body uses the member. The sub-task list already
    // exists, so it can be read even without information.
    if (!m_info)
        return;
    for (const TaskInfoPtr& subTask : m_info->subTasks())
        m_subtasks->addTask(subTask);
    TaskInfo* source = m_info.data();
    connect(source, &TaskInfo::progressChanged, this, &TaskModel::onProgressChanged);
    connect(source, &TaskInfo::subTaskAdded, this, &TaskModel::onSubTaskAdded);
    connect(source, &TaskInfo::finished, this, &TaskModel::onFinished);
    connect(source, &TaskInfo::stateChanged, this, &TaskModel::stateChanged);
}

TaskModel::~TaskModel() = default;

QString TaskModel::title() const { return m_info ? m_info->title() : QString(); }

QDateTime TaskModel::startTime() const { return m_info ? m_info->startTime() : QDateTime(); }

qulonglong TaskModel::currentProgress() const { return m_info ? m_info->currentProgress() : 0; }

qulonglong TaskModel::totalProgress() const { return m_info ? m_info->totalProgress() : 0; }

TaskListModel* TaskModel::subtasks() const { return m_subtasks; }

bool TaskModel::hasSubTask() const
{
    if (silent())
        return false;
    // Counts the proxy's rows, which leave out silent sub-tasks: of three with two silent, one row
    // remains and the answer is true.
    return m_subtasks->proxy()->rowCount() > 0;
}

bool TaskModel::finished() const { return m_finished; }

Tasks::State TaskModel::state() const { return m_info ? m_info->state() : Tasks::Waiting; }

bool TaskModel::silent() const { return m_info && m_info->silent(); }

void TaskModel::abort()
{
    if (m_info)
        m_info->abort();
}

// The numbers are dropped because the progress properties ask the information again when read.
void TaskModel::onProgressChanged(qulonglong, qulonglong) { emit progressChanged(); }

void TaskModel::onSubTaskAdded(korv::TaskInfoPtr task)
{
    m_subtasks->addTask(task);
    emit hasSubTakChanged();
}

void TaskModel::onFinished()
{
    // Set before the signals, so that a handler reading the property already sees true.
    m_finished = true;
    emit finishedChanged();
    emit hasSubTakChanged();
}

} // namespace korv
