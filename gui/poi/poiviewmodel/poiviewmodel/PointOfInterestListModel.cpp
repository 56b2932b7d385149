/*
 * Keeps a flat list of points of interest in step with their manager and offers it to QML sorted
 * by name. The manager's signals reach the list model's two slots, which change the item model;
 * its row signals drive the proxy, and `countChanged` follows. Values are read from the live
 * points at each request. The item model keeps rows for order and an index by id for duplicates,
 * and the two must change together.
 */
#include "PointOfInterestListModel.h"

#include "ProxyCompare_p.h"

namespace korv {

PointOfInterestItemModel::PointOfInterestItemModel() : PointOfInterestItemModel(nullptr) {}

PointOfInterestItemModel::PointOfInterestItemModel(QObject* parent) : QAbstractItemModel(parent) {}

PointOfInterestItemModel::~PointOfInterestItemModel() = default;

void PointOfInterestItemModel::addPointOfInterest(IPointOfInterest* poi)
{
    // Duplicates are told by id, not by address: a second object with a listed id gets no row.
    if (!poi || m_index.contains(poi->id()))
        return;
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(poi);
    m_index.insert(poi->id(), poi);
    endInsertRows();
}

void PointOfInterestItemModel::removePointOfInterest(IPointOfInterest* poi)
{
    // The id is read from the point here, so the point must still be alive when it is removed.
    if (!poi || !m_index.contains(poi->id()))
        return;
    int row = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i) == poi) {
            row = i;
            break;
        }
    }
    // The search above compares addresses, so another object that merely shares a listed id passes
    // the first test but ends here, and the listed point keeps its row.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    m_index.remove(poi->id());
    endRemoveRows();
}

int PointOfInterestItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PointOfInterestItemModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant PointOfInterestItemModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 || index.column() >= 2)
        return QVariant();
    const IPointOfInterest* poi = m_rows.at(index.row());
    // Rows hold guarded pointers: a point deleted without being removed leaves a row that reads as
    // invalid values.
    if (!poi)
        return QVariant();
    // This answers before the role is looked at, so column 1 also has a value for
    // `Qt::DisplayRole`, which the proxy's comparison reads. Column 0 gives an invalid value for
    // that role.
    if (index.column() == 1)
        return poi->name();
    switch (role) {
    case UidRole:
        return poi->id();
    case NameRole:
        return poi->name();
    case CommentRole:
        return poi->comment();
    case CriticalityRole:
        return int(poi->criticality());
    case TagsRole:
        return poi->tags();
    default:
        return QVariant();
    }
}

QModelIndex PointOfInterestItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= 2)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PointOfInterestItemModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QHash<int, QByteArray> PointOfInterestItemModel::roleNames() const
{
    return {{UidRole, "uid"}, {NameRole, "name"}, {CommentRole, "comment"}, {CriticalityRole, "criticality"},
            {TagsRole, "tags"}};
}

PointOfInterestProxyItemModel::PointOfInterestProxyItemModel() : PointOfInterestProxyItemModel(nullptr) {}

PointOfInterestProxyItemModel::PointOfInterestProxyItemModel(QObject* parent) : QSortFilterProxyModel(parent) {}

PointOfInterestProxyItemModel::~PointOfInterestProxyItemModel() = default;

QVariantMap PointOfInterestProxyItemModel::get(int row) const
{
    QVariantMap values;
    const QHash<int, QByteArray> roles = roleNames();
    // The row is one of the proxy, counted in sorted order, not the source model's row.
    const QModelIndex index = this->index(row, 0);
    for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
        const QVariant value = index.isValid() ? data(index, role.key()) : QVariant();
        // A criticality of 2, for example, comes out as the text "2". For a row out of range every
        // key is still present, with an invalid value, so QML can read the same names in both
        // cases.
        values.insert(QString::fromLatin1(role.value()), value.isValid() ? QVariant(value.toString()) : QVariant());
    }
    return values;
}

bool PointOfInterestProxyItemModel::filterAcceptsRow(int, const QModelIndex&) const
{
    return true;
}

bool PointOfInterestProxyItemModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The indexes belong to the source model, so their values are asked of it and not of the
    // proxy.
    return proxyLessThan(sourceModel(), left, right);
}

PointOfInterestListModel::PointOfInterestListModel(PointOfInterestManager* manager, QObject* parent)
    : QObject(parent),
      m_manager(manager),
      m_model(new PointOfInterestItemModel(this)),
      m_proxy(new PointOfInterestProxyItemModel(this))
{
    m_proxy->setSourceModel(m_model);
    // Column 1 is the one with display values to compare. The sort stays in force, so points added
    // later are placed by name too.
    m_proxy->sort(1, Qt::AscendingOrder);
    if (!manager)
        return;
    // Points already known are taken over before the signals are connected; the map gives them in
    // key order, which becomes the row order of the item model.
    const QMap<QString, IPointOfInterest*> pois = manager->pois();
    for (IPointOfInterest* poi : pois) {
        m_model->addPointOfInterest(poi);
        emit countChanged();
    }
    connect(manager, &PointOfInterestManager::poiAdded, this, &PointOfInterestListModel::onPoiAdded);
    connect(manager, &PointOfInterestManager::poiRemoved, this, &PointOfInterestListModel::onPoiRemoved);
}

PointOfInterestListModel::~PointOfInterestListModel() = default;

void PointOfInterestListModel::onPoiAdded(IPointOfInterest* poi)
{
    m_model->addPointOfInterest(poi);
    // By now the proxy has seen the insertion, so a listener that reads `count` gets the new
    // number. The signal is also sent when the item model ignored the point.
    emit countChanged();
}

void PointOfInterestListModel::onPoiRemoved(IPointOfInterest* poi)
{
    m_model->removePointOfInterest(poi);
    emit countChanged();
}

} // namespace korv
