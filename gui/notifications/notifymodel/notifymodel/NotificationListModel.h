#pragma once

#include <notifymodel/notifymodel_export.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace korv {

class Notification;
class NotificationCenter;
class NotificationModel;

/// The live notifications of a notification centre, oldest first: one row
/// per notification, each holding a `NotificationModel` (a child of this
/// list model, deleted with its row). Follows the centre's
/// `notificationAdded` and `notificationRemoved`.
///
/// - `count` is the number of rows and `worstLevel` the highest level among
///   them (0 when there are none); both signals are emitted, in that order,
///   on every added or removed row.
/// - Roles from 257: "modelData" (the `NotificationModel`), "title",
///   "message", "level" (an int) and "actions" (the notification's
///   `NotificationActionListModel`). Rows out of range and other roles give
///   an empty value.
/// - `ackAll` acknowledges every notification listed, so each leaves (the
///   history keeps them): the end of a session.
/// - A null centre gives an empty, inert model. The centre is not owned.
class NOTIFYMODEL_EXPORT NotificationListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int worstLevel READ worstLevel NOTIFY levelChanged)

public:
    enum Roles {
        ModelDataRole = Qt::UserRole + 1,
        TitleRole,
        MessageRole,
        LevelRole,
        ActionsRole,
    };

    explicit NotificationListModel(NotificationCenter* centre, QObject* parent = nullptr);
    ~NotificationListModel() override;

    int count() const;
    int worstLevel() const;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    Q_INVOKABLE void ackAll();
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void levelChanged();

protected slots:
    void addNotification(korv::Notification* notification);
    /// Removes the first row over `notification`; nothing happens when no
    /// row is over it (or it is null).
    void removeNotification(const korv::Notification* notification);

private:
    QPointer<NotificationCenter> m_centre;
    QList<QPointer<NotificationModel>> m_rows;
};

} // namespace korv
