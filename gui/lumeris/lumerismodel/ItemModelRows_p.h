#pragma once

#include <QAbstractItemModel>
#include <QVariantMap>

namespace korv::ItemModelRows {

/// Row `row` of column 0 as QML's `get` gives it: one entry per role name,
/// holding the row's data for that role; empty for a row out of range.
inline QVariantMap get(const QAbstractItemModel& model, int row)
{
    QVariantMap map;
    const QModelIndex at = model.index(row, 0);
    if (!at.isValid())
        return map;
    const QHash<int, QByteArray> roles = model.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), model.data(at, it.key()));
    return map;
}

} // namespace korv::ItemModelRows
