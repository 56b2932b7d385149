/*
 * Keeps its own copies of notification data in reverse order of arrival, with a counter of those
 * not yet seen. The constructor connects to the centre and then passes the recorded history
 * through addNotification, the slot that later arrivals use too. Both therefore raise the counter
 * and emit the same signals.
 */
#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationTime_p.h>
#include <notifymodel/NotifyModelLog_p.h>

#include <notifications/NotificationCenter.h>

namespace korv {

NotificationHistoryModel::NotificationHistoryModel(NotificationCenter* centre, QObject* parent)
    : QAbstractListModel(parent), m_centre(centre)
{
    if (!centre) {
        qCWarning(lcNotifyModel) << "Notification history made without a notification centre";
        return;
    }
    connect(centre, &NotificationCenter::notificationAddedToHistory, this,
            &NotificationHistoryModel::addNotification);
    const QList<NotificationData> history = centre->history();
    // Each entry goes in above the one before, which reverses the list: one, two, three becomes
    // three, two, one.
    for (const NotificationData& data : history)
        addNotification(data);
}

NotificationHistoryModel::~NotificationHistoryModel() = default;

void NotificationHistoryModel::addNotification(const NotificationData& data)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(data);
    endInsertRows();
    // Raised after the row is in, so a slot on rowsInserted still reads the old counter, while one
    // on newNotificationsChanged finds both the row and the new value.
    ++m_newNotifications;
    emit newNotificationsChanged();
    emit countChanged();
}

int NotificationHistoryModel::count() const
{
    return rowCount();
}

unsigned NotificationHistoryModel::newNotifications() const
{
    return m_newNotifications;
}

void NotificationHistoryModel::setNewNotification(unsigned count)
{
    // An equal value emits nothing, so repeated resets cause no updates in QML.
    if (count == m_newNotifications)
        return;
    m_newNotifications = count;
    emit newNotificationsChanged();
}

void NotificationHistoryModel::resetNew()
{
    setNewNotification(0);
}

int NotificationHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationHistoryModel::data(const QModelIndex& index, int role) const
{
    // The row test also covers an invalid index, whose row is -1.
    if (index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const NotificationData& data = m_rows.at(index.row());
    switch (role) {
    case DateRole:
        return notificationTime(data);
    case LevelRole:
        return int(data.level());
    case TitleRole:
        return data.title();
    case MessageRole:
        return data.message();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> NotificationHistoryModel::roleNames() const
{
    return {
        {DateRole, QByteArrayLiteral("date")},
        {LevelRole, QByteArrayLiteral("level")},
        {TitleRole, QByteArrayLiteral("title")},
        {MessageRole, QByteArrayLiteral("message")},
    };
}

} // namespace korv
