/*
 * Turns the actions of a notification into rows, each a child model that a view reads through a
 * single role. The constructor feeds the existing actions through the same addAction that later
 * callers use, so both paths announce their rows alike. The tree functions are answered so that
 * the model stays flat.
 */
#include <notifymodel/NotificationActionListModel.h>
#include <notifymodel/NotificationActionModel.h>
#include <notifymodel/NotifyModelLog_p.h>

#include <notifications/Notification.h>

namespace korv {

NotificationActionListModel::NotificationActionListModel(Notification* notification, QObject* parent)
    : QAbstractItemModel(parent)
{
    // A null notification leaves the model empty; addAction can still fill it.
    if (!notification)
        return;
    const QList<NotificationAction*> actions = notification->actions();
    for (NotificationAction* action : actions)
        addAction(action);
}

NotificationActionListModel::~NotificationActionListModel() = default;

void NotificationActionListModel::addAction(NotificationAction* action)
{
    // The new row's number is the size before the append. Views need the begin and end calls
    // around the change.
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(new NotificationActionModel(action, this));
    endInsertRows();
}

int NotificationActionListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int NotificationActionListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QModelIndex NotificationActionListModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex refuses negative or too large numbers and any valid parent, whose row count is 0.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex NotificationActionListModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QVariant NotificationActionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0
        || index.column() >= columnCount() || role != ModelDataRole)
        return QVariant();
    NotificationActionModel* model = m_rows.at(index.row());
    // Rows hold guarded pointers, so a row outlives a model deleted elsewhere and reads as empty.
    if (!model) {
        qCDebug(lcNotifyModel) << "Warning no notification action model found";
        return QVariant();
    }
    return QVariant::fromValue(model);
}

QHash<int, QByteArray> NotificationActionListModel::roleNames() const
{
    return {{ModelDataRole, QByteArrayLiteral("modelData")}};
}

} // namespace korv
