/*
 * Offers the trajectory colourings to views as a fixed list. The Types array is the single source:
 * its length gives the row count, its order gives the rows, and data() turns an entry into its
 * number or a translated label. The rows stay the same at run time, so no insert or reset signals
 * are sent.
 */
#include "lumerismodel/AssociatedDataListModel.h"

#include "lumerismodel/ItemModelRows_p.h"
#include "lumerismodel/LumerisModelLogging_p.h"

#include <mission/VisualParameters.h>

#include <array>

namespace korv {

namespace {

constexpr std::array<AssociatedData::Type, 2> Types = {AssociatedData::Uniform, AssociatedData::Radiation};

} // namespace

AssociatedDataListModel::AssociatedDataListModel(QObject* parent) : QAbstractListModel(parent) {}

AssociatedDataListModel::~AssociatedDataListModel() = default;

int AssociatedDataListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Types.size());
}

QHash<int, QByteArray> AssociatedDataListModel::roleNames() const
{
    return {{ModelDataRole, QByteArrayLiteral("modelData")}, {TextRole, QByteArrayLiteral("text")}};
}

QVariant AssociatedDataListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index, a row past the end or an index with a parent yields an invalid QVariant,
    // which keeps Types.at() in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AssociatedData::Type type = Types.at(size_t(index.row()));
    switch (role) {
    case ModelDataRole:
        return int(type);
    case TextRole:
        return type == AssociatedData::Radiation ? tr("Radiation") : tr("Uniform");
    default:
        return {};
    }
}

QVariantMap AssociatedDataListModel::get(int index) const
{
    return ItemModelRows::get(*this, index);
}

// Compares through data(): for Radiation, row 0 fails and row 1 is returned.
int AssociatedDataListModel::findType(int type) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const int value = data(this->index(row), ModelDataRole).toInt();
        qCDebug(lcLumerisModel) << "Type" << row << "value" << value;
        if (value == type)
            return row;
    }
    return -1;
}

} // namespace korv
