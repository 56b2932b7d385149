#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QVariantMap>

namespace korv {

/// The two radiation units the settings page offers, as the core settings'
/// "radiationUnit" values: 0 "Sv" (the microsievert units), 1 "rem" (the
/// millirem units). Roles 257 "modelData" and 259 "value" give the value,
/// 258 "text" the translated name.
class LUMERISMODEL_EXPORT RadiationUnitsView : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        ModelDataRole = Qt::UserRole + 1,
        TextRole,
        ValueRole,
    };

    explicit RadiationUnitsView(QObject* parent = nullptr);
    ~RadiationUnitsView() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The row as a map of role name to value; empty for a row out of range.
    Q_INVOKABLE QVariantMap get(int row) const;
    /// The first row whose value is `value`, or -1.
    Q_INVOKABLE int findIndex(int value) const;

private:
    QList<QPair<int, QString>> m_rows;
};

} // namespace korv
