#pragma once

#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/IPointOfInterest.h>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QVariantMap>

namespace korv {

/// Points of interest in insertion order, one row each, in two columns:
/// column 0 carries the roles, column 1 the point's name for every role.
/// Values are read from the points at every call.
class POIVIEWMODEL_EXPORT PointOfInterestItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        CommentRole,
        CriticalityRole,
        TagsRole,
    };

    PointOfInterestItemModel();
    explicit PointOfInterestItemModel(QObject* parent);
    ~PointOfInterestItemModel() override;

    /// Appends the point; null, or a point whose id is listed, is ignored.
    void addPointOfInterest(IPointOfInterest* poi);
    /// Removes the point's row; null, or a point not listed, is ignored.
    void removePointOfInterest(IPointOfInterest* poi);

    /// The rows under the root (a flat model: none under an item).
    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<QPointer<IPointOfInterest>> m_rows;
    QHash<QString, IPointOfInterest*> m_index;
};

/// Sorts the points (every row accepted) by the text of the sort column in
/// the locale's collation order; `get` reads a row as a map.
class POIVIEWMODEL_EXPORT PointOfInterestProxyItemModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    PointOfInterestProxyItemModel();
    explicit PointOfInterestProxyItemModel(QObject* parent);
    ~PointOfInterestProxyItemModel() override;

    /// Every role of the row (column 0) by name, as text; invalid values for
    /// a row out of range.
    Q_INVOKABLE QVariantMap get(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

/// All points of interest of a manager for QML: the item model, its proxy
/// sorted by name and the count.
class POIVIEWMODEL_EXPORT PointOfInterestListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxy READ proxy CONSTANT)
    Q_PROPERTY(uint count READ count NOTIFY countChanged)

public:
    /// A null manager gives an empty list that follows nothing.
    PointOfInterestListModel(PointOfInterestManager* manager, QObject* parent = nullptr);
    ~PointOfInterestListModel() override;

    QAbstractItemModel* model() const { return m_model; }
    QAbstractItemModel* proxy() const { return m_proxy; }
    uint count() const { return uint(m_proxy->rowCount()); }

signals:
    void countChanged();

protected slots:
    void onPoiAdded(korv::IPointOfInterest* poi);
    void onPoiRemoved(korv::IPointOfInterest* poi);

private:
    QPointer<PointOfInterestManager> m_manager;
    PointOfInterestItemModel* m_model;
    PointOfInterestProxyItemModel* m_proxy;
};

} // namespace korv
