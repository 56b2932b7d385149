#pragma once

#include <lumerismodel/lumerismodel_export.h>

// Complete, so that the role holding a wrapper has its meta-type.
#include <lumerismodel/Object3dModel.h>

#include <QAbstractItemModel>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

namespace korv {

/// The 3D scene elements of a view as a flat table of three columns, one row
/// per wrapper in the order added, each under the id of its element.
///
/// Column 0 answers the roles `modelData` (257, the wrapper), `title` (258),
/// `url` (259) and `icon` (260); column 1 answers any role with the wrapper's
/// `type` as int (the proxies filter on it), column 2 with its title (the
/// sort key). Anything else is an invalid value. The wrappers are not owned;
/// a row whose wrapper is null (added null, or deleted since) answers
/// nothing and logs "Model is null at row:".
class LUMERISMODEL_EXPORT Objects3dTreeItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        ColumnModel = 0,
        ColumnType = 1,
        ColumnTitle = 2,
        ColumnCount = 3,
    };

    enum Role {
        ModelDataRole = Qt::UserRole + 1,
        TitleRole,
        UrlRole,
        IconRole,
    };

    Objects3dTreeItemModel();
    explicit Objects3dTreeItemModel(QObject* parent);
    ~Objects3dTreeItemModel() override;

    using QObject::parent;
    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Q_INVOKABLE QModelIndex parent(const QModelIndex& child) const override;
    Q_INVOKABLE QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Appends a row for the wrapper under `id`; nothing when the id is
    /// already held.
    void add(const QString& id, Object3dModel* model);
    /// Removes the row of `id` (the wrapper is not deleted); nothing when
    /// the id is not held or its wrapper is null.
    void remove(const QString& id);

protected:
    Objects3dTreeItemModel(QAbstractItemModelPrivate& dd, QObject* parent);

private:
    QList<QPointer<Object3dModel>> m_rows;
    QMap<QString, QPointer<Object3dModel>> m_byId;
};

} // namespace korv
