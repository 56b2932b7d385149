#pragma once

#include <poiviewmodel/SnapshotModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>

namespace korv {

/// Snapshots in insertion order, one row each, in three columns: column 0
/// carries the roles, column 1 the point's name and column 2 the point's id
/// (for every role). It owns the `SnapshotModel` of each row, and signals
/// each change of a row's picture, time or name as a change of its cells
/// (a picture that arrives after the row changes "image" and "tile").
class POIVIEWMODEL_EXPORT SnapshotItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        ModelDataRole = Qt::UserRole + 1,
        TimeRole,
        ImageRole,
        TileRole,
        TextRole,
    };

    SnapshotItemModel();
    explicit SnapshotItemModel(QObject* parent);
    ~SnapshotItemModel() override;

    /// Adds a row for the snapshot (ignored when it has one already);
    /// `snapshotAdded` is emitted while the row is being inserted.
    void addSnapshot(ISnapshot* snapshot, IPointOfInterest* poi);
    /// Removes the snapshot's row and deletes its model.
    void removeSnapshot(ISnapshot* snapshot);
    /// Removes every row.
    void clear();

    /// The rows under the root (a flat model: none under an item).
    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void snapshotAdded(korv::SnapshotModel* snapshot);

private:
    /// Tells the views that the row of `model` changed in these roles of
    /// its first column, and in every role of the columns up to `lastColumn`.
    void rowChanged(SnapshotModel* model, const QList<int>& roles, int lastColumn = 0);

    QList<SnapshotModel*> m_rows;
    QHash<const ISnapshot*, SnapshotModel*> m_index;
};

/// Sorts snapshots (every row accepted): by date-time when the cells hold
/// one, else by text in the locale's collation order.
class POIVIEWMODEL_EXPORT SnapshotProxyItemModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    SnapshotProxyItemModel();
    explicit SnapshotProxyItemModel(QObject* parent);
    ~SnapshotProxyItemModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace korv
