/*
 * Turns snapshots into rows of a flat three-column table, each row backed by a `SnapshotModel`
 * created here as a child of the table. Changes of a row's model are translated into `dataChanged`
 * for the cells that show them, and the proxy at the end sorts the rows. The row list gives the
 * order and the index finds a model by its snapshot; both are changed together, between the begin
 * and end calls that views rely on.
 */
#include "SnapshotItemModel.h"

#include "Logging_p.h"
#include "ProxyCompare_p.h"

#include <coretools/ObjectUtils.h>

namespace korv {

SnapshotItemModel::SnapshotItemModel() : SnapshotItemModel(nullptr) {}

SnapshotItemModel::SnapshotItemModel(QObject* parent) : QAbstractItemModel(parent) {}

SnapshotItemModel::~SnapshotItemModel() = default;

void SnapshotItemModel::addSnapshot(ISnapshot* snapshot, IPointOfInterest* poi)
{
    // A snapshot has one row at most: adding it again changes nothing, even with another point.
    if (m_index.contains(snapshot))
        return;
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    auto* model = new SnapshotModel(snapshot, poi, this);
    // The views read the row's values through the model's roles: each
    // change of the snapshot reaches them as a change of its cells.
    connect(model, &SnapshotModel::imageChanged, this, [this, model] { rowChanged(model, {ImageRole, TileRole}); });
    connect(model, &SnapshotModel::timeChanged, this, [this, model] { rowChanged(model, {TimeRole}); });
    // The text is shown twice, as a role of column 0 and as column 1, so the change covers both
    // columns.
    connect(model, &SnapshotModel::textChanged, this, [this, model] { rowChanged(model, {TextRole}, 1); });
    m_rows.append(model);
    m_index.insert(snapshot, model);
    // Sent while the insertion is still open: the model is already in both containers, but
    // attached views learn of the row only from the next call.
    emit snapshotAdded(model);
    endInsertRows();
}

void SnapshotItemModel::rowChanged(SnapshotModel* model, const QList<int>& roles, int lastColumn)
{
    // The row is looked up at each change, because removing an earlier row shifts the later ones.
    // A text change in row 4 is reported for cells (4, 0) to (4, 1) with an empty role list, which
    // Qt takes as all roles.
    const int row = int(m_rows.indexOf(model));
    if (row < 0)
        return;
    // Columns after the first hold their value for every role.
    emit dataChanged(index(row, 0), index(row, lastColumn), lastColumn > 0 ? QList<int>() : roles);
}

void SnapshotItemModel::removeSnapshot(ISnapshot* snapshot)
{
    // The snapshot serves only as a key and is not dereferenced; one that is not listed gives
    // null.
    SnapshotModel* model = m_index.value(snapshot);
    if (!model)
        return;
    const int row = int(m_rows.indexOf(model));
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    m_index.remove(snapshot);
    // The model has left both containers by now, so whatever its deletion sets off no longer finds
    // it here.
    ObjectUtils::deleteIfOwned(model, this);
    endRemoveRows();
}

void SnapshotItemModel::clear()
{
    // An empty table must stop here, as the range below would run from 0 to -1. With 3 rows it is
    // 0 to 2, the last row included.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_index.clear();
    // The loop runs over a copy, so that the table already reads as empty while its models are
    // given up.
    const QList<SnapshotModel*> rows = m_rows;
    m_rows.clear();
    for (SnapshotModel* model : rows)
        ObjectUtils::deleteIfOwned(model, this);
    endRemoveRows();
}

int SnapshotItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SnapshotItemModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant SnapshotItemModel::data(const QModelIndex& index, int role) const
{
    // A negative column passes this test and gets an invalid value from the outer default branch.
    if (index.row() < 0 || index.row() >= m_rows.size() || index.column() >= 3) {
        qCDebug(lcPoiViewModel) << "SnapshotItemModel Error";
        return QVariant();
    }
    const SnapshotModel* model = m_rows.at(index.row());
    if (!model)
        return QVariant();
    switch (index.column()) {
    case 0:
        switch (role) {
        case ModelDataRole:
            // The cast is needed because the variant carries the non-const pointer type under
            // which QML uses the model.
            return QVariant::fromValue(const_cast<SnapshotModel*>(model));
        case TimeRole:
            return model->logTime();
        case ImageRole:
            return model->imageId();
        case TileRole:
            return model->tileId();
        case TextRole:
            return model->text();
        default:
            return QVariant();
        }
    // Columns 1 and 2 ignore the role, which gives the proxy display values to sort by: the text,
    // or the id of the point.
    case 1:
        return model->text();
    case 2:
        return model->poiId();
    default:
        return QVariant();
    }
}

QModelIndex SnapshotItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // A valid parent has no children, as the table is flat.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= 3)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex SnapshotItemModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QHash<int, QByteArray> SnapshotItemModel::roleNames() const
{
    return {{ModelDataRole, "modelData"}, {TimeRole, "time"}, {ImageRole, "image"}, {TileRole, "tile"},
            {TextRole, "text"}};
}

SnapshotProxyItemModel::SnapshotProxyItemModel() : SnapshotProxyItemModel(nullptr) {}

SnapshotProxyItemModel::SnapshotProxyItemModel(QObject* parent) : QSortFilterProxyModel(parent) {}

SnapshotProxyItemModel::~SnapshotProxyItemModel() = default;

bool SnapshotProxyItemModel::filterAcceptsRow(int, const QModelIndex&) const
{
    // Nothing is filtered out: the proxy changes the order of the rows, not their number.
    return true;
}

bool SnapshotProxyItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The cells compared are those of the column the proxy is sorted by.
    return proxyLessThan(sourceModel(), left, right);
}

} // namespace korv
