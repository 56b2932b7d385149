/*
 * Keeps tasks as rows of a flat table for views and for the sorting proxy. A list holds the row
 * order and a hash finds a row's model by task uid; both change together, between the begin and
 * end calls that tell views about the rows. Each row's values are read from its task model when
 * asked for.
 */
#include "lumerisitems/TaskItemModel.h"

#include "lumerisitems/LumerisPluginLogging_p.h"
#include "lumerisitems/TaskModel.h"

namespace korv {

namespace {

constexpr int taskColumnCount = 3;

} // namespace

TaskItemModel::TaskItemModel() : QAbstractItemModel() {}

TaskItemModel::TaskItemModel(QObject* parent) : QAbstractItemModel(parent) {}

TaskItemModel::TaskItemModel(QAbstractItemModelPrivate& dd, QObject* parent) : QAbstractItemModel(dd, parent) {}

TaskItemModel::~TaskItemModel() = default;

int TaskItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TaskItemModel::columnCount(const QModelIndex&) const { return taskColumnCount; }

QModelIndex TaskItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks against rowCount and columnCount, so a valid parent, which has no rows,
    // gives an invalid index.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex TaskItemModel::parent(const QModelIndex&) const { return QModelIndex(); }

QVariant TaskItemModel::data(const QModelIndex& index, int role) const
{
    // Also catches an invalid index, whose row and column are -1.
    if (index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 || index.column() >= taskColumnCount)
        return QVariant();
    TaskModel* model = m_rows.at(index.row());
    if (!model) {
        qCDebug(lcLumerisPlugin) << ">>>>No data";
        return QVariant();
    }
    switch (index.column()) {
    case 0:
        // Qt's own roles of a first column hold texts, sizes, fonts...
        return role == ModelDataRole ? QVariant::fromValue<QObject*>(model) : QVariant();
    case 1:
        // The role is ignored here and for the silent flag; the proxy reads both with the display
        // role.
        return model->startTime();
    default:
        return model->silent();
    }
}

QHash<int, QByteArray> TaskItemModel::roleNames() const { return {{ModelDataRole, QByteArrayLiteral("modelData")}}; }

void TaskItemModel::addTask(const TaskInfoPtr& info)
{
    if (!info || m_index.contains(info->uid()))
        return;
    // New rows go to the end: with two rows listed, row 2 is announced as both first and last.
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    auto* model = new TaskModel(info, this);
    m_rows.append(model);
    m_index.insert(info->uid(), model);
    endInsertRows();
}

void TaskItemModel::removeTask(TaskId uid)
{
    TaskModel* model = m_index.value(uid);
    if (!model)
        return;
    // The position is searched for because removals shift it: once row 0 is gone, the old row 1 is
    // row 0.
    const int row = int(m_rows.indexOf(model));
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    // Forgetting the uid lets the same task be added again later, with a new task model.
    m_index.remove(uid);
    endRemoveRows();
}

} // namespace korv
