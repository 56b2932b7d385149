#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractListModel>
#include <QVariantMap>

namespace korv {

/// The ways of colouring a trajectory, as the mission library's
/// `AssociatedData::Type`: row 0 "Uniform" (0), row 1 "Radiation" (1).
/// Roles `modelData` (257, the value) and `text` (258, translated).
class LUMERISMODEL_EXPORT AssociatedDataListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ModelDataRole = Qt::UserRole + 1,
        TextRole,
    };

    explicit AssociatedDataListModel(QObject* parent = nullptr);
    ~AssociatedDataListModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Every role of the row by name; invalid values for a row out of range.
    Q_INVOKABLE QVariantMap get(int index) const;
    /// The first row holding `type`, -1 when none does.
    Q_INVOKABLE int findType(int type) const;
};

} // namespace korv
