#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QSortFilterProxyModel>

namespace korv {

/// The opened flights sorted: every row passes; values of the sort column
/// (display role) compare as the flight lists' do
/// (`FlightDescriptorProxyItemModel::flightLessThan`).
class LUMERISMODEL_EXPORT FlightProxyItemModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    FlightProxyItemModel();
    explicit FlightProxyItemModel(QObject* parent);
    ~FlightProxyItemModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace korv
