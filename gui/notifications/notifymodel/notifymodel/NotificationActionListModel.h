#pragma once

#include <notifymodel/notifymodel_export.h>

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

namespace korv {

class Notification;
class NotificationAction;
class NotificationActionModel;

/// The actions of one notification, a flat table of one column: one row per
/// action, in the notification's order, each holding a
/// `NotificationActionModel` (a child of this model) under the role
/// "modelData" (257) on any column.
///
/// The rows are taken from the notification at construction; `addAction`
/// appends more. Items have no children: `rowCount` and `index` answer for
/// the root only.
class NOTIFYMODEL_EXPORT NotificationActionListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        ModelDataRole = Qt::UserRole + 1,
    };

    explicit NotificationActionListModel(Notification* notification, QObject* parent = nullptr);
    ~NotificationActionListModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& index) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;

    using QObject::parent;

public slots:
    void addAction(korv::NotificationAction* action);

private:
    QList<QPointer<NotificationActionModel>> m_rows;
};

} // namespace korv
