#pragma once

#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/Criticality.h>

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace korv {

/// The five criticality levels of a point of interest, with their text and
/// colours, for the criticality chooser.
class POIVIEWMODEL_EXPORT CriticalityListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        ModelDataRole = Qt::UserRole + 1,
        TextRole,
        TextColorRole,
        CriticalityRole,
        ColorRole,
    };

    explicit CriticalityListModel(QObject* parent = nullptr);
    ~CriticalityListModel() override;

    /// 5 under the root; a list has no rows under its items.
    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// Every role of the row by name; invalid values for a row out of range.
    Q_INVOKABLE QVariantMap get(int row) const;

private:
    QList<Criticality::Level> m_levels;
};

} // namespace korv
