#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QVariant>

namespace korv {

/// The ordering of the point-of-interest and snapshot proxies: the display
/// values of the two cells, as date-times when the left one is a date-time,
/// else as text in the locale's collation order.
inline bool proxyLessThan(const QAbstractItemModel* source, const QModelIndex& left, const QModelIndex& right)
{
    const QVariant leftValue = source->data(left, Qt::DisplayRole);
    const QVariant rightValue = source->data(right, Qt::DisplayRole);
    if (leftValue.metaType().id() == QMetaType::QDateTime)
        return leftValue.toDateTime() < rightValue.toDateTime();
    return QString::localeAwareCompare(leftValue.toString(), rightValue.toString()) < 0;
}

} // namespace korv
