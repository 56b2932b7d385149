/*
 * Mirrors the live notifications of a centre as rows of child models. The constructor connects to
 * the centre's signals and then adds what is already live, so existing and later notifications
 * take the same path. Acknowledging goes the long way round: the row model marks its notification,
 * the centre reports the removal, and removeNotification then drops the row. Rows are guarded
 * pointers and are tested before use.
 */
#include <notifymodel/NotificationListModel.h>
#include <notifymodel/NotificationModel.h>
#include <notifymodel/NotifyModelLog_p.h>

#include <coretools/ObjectUtils.h>
#include <notifications/NotificationCenter.h>

namespace korv {

NotificationListModel::NotificationListModel(NotificationCenter* centre, QObject* parent)
    : QAbstractListModel(parent), m_centre(centre)
{
    if (!centre)
        return;
    connect(centre, &NotificationCenter::notificationAdded, this, &NotificationListModel::addNotification);
    connect(centre, &NotificationCenter::notificationRemoved, this, &NotificationListModel::removeNotification);
    // The list holds a strong reference to each notification while it is added.
    const QList<QSharedPointer<Notification>> live = centre->notifications();
    for (const QSharedPointer<Notification>& notification : live)
        addNotification(notification.data());
}

NotificationListModel::~NotificationListModel() = default;

void NotificationListModel::addNotification(Notification* notification)
{
    if (!notification)
        return;
    // Appending keeps the order of arrival; the row number is the size before the append.
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(new NotificationModel(notification, this));
    endInsertRows();
    emit countChanged();
    emit levelChanged();
}

void NotificationListModel::removeNotification(const Notification* notification)
{
    // Without this test a null would match a row whose notification has been deleted, since that
    // row's model returns null too.
    if (!notification)
        return;
    for (int row = 0; row < m_rows.size(); ++row) {
        NotificationModel* model = m_rows.at(row);
        // A row whose model is gone cannot be matched to a notification, so it stays in the list.
        if (!model || model->notification() != notification)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        // Comes after the row is out and the views know it, so no row refers to the model when it
        // is deleted. Both signals follow, so their slots read the shortened list.
        ObjectUtils::deleteIfOwned(model, this);
        emit countChanged();
        emit levelChanged();
        return;
    }
}

void NotificationListModel::ackAll()
{
    // Each acknowledgement removes its row: acknowledge from a copy.
    const QList<QPointer<NotificationModel>> rows = m_rows;
    // The copy keeps its own length while m_rows shrinks. Its guarded pointers turn null if a
    // model goes before its turn.
    for (const QPointer<NotificationModel>& row : rows) {
        if (row)
            row->ack();
    }
}

int NotificationListModel::count() const
{
    return rowCount();
}

int NotificationListModel::worstLevel() const
{
    // Information is 0, the lowest level, so it serves as the start: levels 1, 4 and 0 give 4. A
    // row whose notification is gone counts as 0.
    int worst = 0;
    for (const QPointer<NotificationModel>& model : m_rows)
        if (model)
            worst = qMax(worst, int(model->level()));
    return worst;
}

int NotificationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    NotificationModel* model = m_rows.at(index.row());
    // A missing model gives an invalid value; a model whose notification is gone still answers,
    // with empty texts and level 0.
    if (!model) {
        qCDebug(lcNotifyModel) << "Warning no notification model found";
        return QVariant();
    }
    switch (role) {
    case ModelDataRole:
        return QVariant::fromValue(model);
    case TitleRole:
        return model->title();
    case MessageRole:
        return model->message();
    case LevelRole:
        return int(model->level());
    case ActionsRole:
        return QVariant::fromValue(model->actions());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {
        {ModelDataRole, QByteArrayLiteral("modelData")},
        {TitleRole, QByteArrayLiteral("title")},
        {MessageRole, QByteArrayLiteral("message")},
        {LevelRole, QByteArrayLiteral("level")},
        {ActionsRole, QByteArrayLiteral("actions")},
    };
}

} // namespace korv
