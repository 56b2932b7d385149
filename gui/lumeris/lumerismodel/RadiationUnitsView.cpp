/*
 * Offers a fixed list of two radiation units, each a number paired with a translated name, and
 * lets QML read a row as a map or find the row of a number.
 */
#include "RadiationUnitsView.h"

#include "ItemModelRows_p.h"

namespace korv {

// The names are translated once, at construction, so a later change of language does not reach
// them.
RadiationUnitsView::RadiationUnitsView(QObject* parent)
    : QAbstractListModel(parent), m_rows{{0, tr("Sv")}, {1, tr("rem")}}
{
}

RadiationUnitsView::~RadiationUnitsView() = default;

int RadiationUnitsView::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RadiationUnitsView::data(const QModelIndex& index, int role) const
{
    // Rejects an index that is invalid, out of range or from another model, so the row passed to
    // at() exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QPair<int, QString>& row = m_rows.at(index.row());
    switch (role) {
    case ModelDataRole:
    case ValueRole:
        return row.first;
    case TextRole:
        return row.second;
    default:
        return {};
    }
}

QHash<int, QByteArray> RadiationUnitsView::roleNames() const
{
    return {{ModelDataRole, "modelData"}, {TextRole, "text"}, {ValueRole, "value"}};
}

QVariantMap RadiationUnitsView::get(int row) const { return ItemModelRows::get(*this, row); }

int RadiationUnitsView::findIndex(int value) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (data(index(row, 0), ModelDataRole).toInt() == value)
            return row;
    }
    return -1;
}

} // namespace korv
