#pragma once

#include <notifymodel/notifymodel_export.h>

#include <notifications/NotificationData.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace korv {

class NotificationCenter;

/// The history of a notification centre, newest first: each entry of the
/// centre's history, and each later arrival, is copied in at row 0. Nothing
/// removes rows.
///
/// - `newNotifications` counts the arrivals not yet seen: every row added
///   (those taken at construction included) adds 1 and emits
///   `newNotificationsChanged`, then `countChanged`. `resetNew` sets it to 0,
///   `setNewNotification` to any value; both emit only on a change.
/// - Roles from 257: "date" (the time of day, "hh:mm:ss"), "level" (an int),
///   "title" and "message". Rows out of range and other roles give an empty
///   value.
/// - The centre is not owned. A null centre gives an empty model.
class NOTIFYMODEL_EXPORT NotificationHistoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(unsigned newNotifications READ newNotifications NOTIFY newNotificationsChanged)

public:
    enum Roles {
        DateRole = Qt::UserRole + 1,
        LevelRole,
        TitleRole,
        MessageRole,
    };

    explicit NotificationHistoryModel(NotificationCenter* centre, QObject* parent = nullptr);
    ~NotificationHistoryModel() override;

    int count() const;
    unsigned newNotifications() const;
    void setNewNotification(unsigned count);

    Q_INVOKABLE void resetNew();
    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void addNotification(const korv::NotificationData& data);

signals:
    void countChanged();
    void newNotificationsChanged();

private:
    QPointer<NotificationCenter> m_centre;
    QList<NotificationData> m_rows;
    unsigned m_newNotifications = 0;
};

} // namespace korv
