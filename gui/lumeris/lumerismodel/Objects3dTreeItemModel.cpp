/*
 * Keeps scene wrappers in a flat table whose columns give the wrapper, its type and its title. A
 * list fixes the row order, while a map from id to wrapper refuses duplicates and finds what to
 * remove. Both hold guarded pointers, and add and remove have to keep the two in step.
 */
#include "lumerismodel/Objects3dTreeItemModel.h"

#include "lumerismodel/LumerisModelLogging_p.h"

namespace korv {

Objects3dTreeItemModel::Objects3dTreeItemModel() : Objects3dTreeItemModel(nullptr) {}

Objects3dTreeItemModel::Objects3dTreeItemModel(QObject* parent) : QAbstractItemModel(parent) {}

Objects3dTreeItemModel::Objects3dTreeItemModel(QAbstractItemModelPrivate& dd, QObject* parent)
    : QAbstractItemModel(dd, parent)
{
}

Objects3dTreeItemModel::~Objects3dTreeItemModel() = default;

int Objects3dTreeItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int Objects3dTreeItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex Objects3dTreeItemModel::parent(const QModelIndex&) const
{
    // No item has a parent, and rowCount gives 0 below a valid index, which together make the
    // model flat.
    return {};
}

QModelIndex Objects3dTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex compares with rowCount and columnCount: with two rows, row 2 gives an invalid
    // index, as does anything below a valid parent.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QHash<int, QByteArray> Objects3dTreeItemModel::roleNames() const
{
    return {
        {ModelDataRole, QByteArrayLiteral("modelData")},
        {TitleRole, QByteArrayLiteral("title")},
        {UrlRole, QByteArrayLiteral("url")},
        {IconRole, QByteArrayLiteral("icon")},
    };
}

QVariant Objects3dTreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    Object3dModel* model = m_rows.at(index.row());
    if (!model) {
        qCWarning(lcLumerisModel) << "Model is null at row:" << index.row() << m_rows.size();
        return {};
    }
    switch (index.column()) {
    case ColumnModel:
        switch (role) {
        case ModelDataRole:
            return QVariant::fromValue(model);
        case TitleRole:
            return model->title();
        case UrlRole:
            return model->url();
        case IconRole:
            return model->icon();
        default:
            return {};
        }
    // The role is ignored for this column and the next, so the proxy's type test and its title
    // sort, which both ask for the display role, get their values.
    case ColumnType:
        return int(model->type());
    case ColumnTitle:
        return model->title();
    default:
        return {};
    }
}

void Objects3dTreeItemModel::add(const QString& id, Object3dModel* model)
{
    // The first wrapper under an id keeps its row; a later one is not swapped in.
    if (m_byId.contains(id))
        return;
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(model);
    // Entered before endInsertRows, so that anyone reacting to the new row finds the id already
    // held.
    m_byId.insert(id, model);
    endInsertRows();
}

void Objects3dTreeItemModel::remove(const QString& id)
{
    Object3dModel* model = m_byId.value(id);
    if (!model)
        return;
    // Searched for each time because removals shift the rows: with three rows, removing row 0
    // moves row 2 to row 1.
    const int row = int(m_rows.indexOf(model));
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    m_byId.remove(id);
}

} // namespace korv
