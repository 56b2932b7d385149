#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <dronespec/DroneSpecType.h>

#include <QSortFilterProxyModel>

namespace korv {

/// Sorting and filtering over a `FlightDescriptorItemModel`.
///
/// Filters, all read from the source with the display role: flights without
/// video are hidden while `filterNoVideo` is on (the default); with the
/// selection filter on, only rows whose selected flag equals the wanted value
/// pass; a drone type other than `Unknown` keeps only flights of that type.
/// Date columns sort by time, every other column by locale-aware text;
/// flights of one name (the flight-name column) follow their display texts.
class LUMERISMODEL_EXPORT FlightDescriptorProxyItemModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    FlightDescriptorProxyItemModel();
    explicit FlightDescriptorProxyItemModel(QObject* parent);
    ~FlightDescriptorProxyItemModel() override;

    bool isFilteringNoVideo() const { return m_filterNoVideo; }
    DroneSpecType::Type robotType() const { return m_robotType; }

    /// Each stores its settings and filters again only when one changed.
    void filterNoVideo(bool enabled);
    void filterRobotType(DroneSpecType::Type robotType);
    void filterSelection(bool enabled, bool selectedValue);
    /// Whether the no-video and drone-type filters let the source row
    /// through (the selection filter aside).
    bool showsRow(int sourceRow, const QModelIndex& sourceParent = QModelIndex()) const;

    /// The order of the flight proxies: an earlier date-time first when the
    /// left value holds one, otherwise `QString::localeAwareCompare` below 0.
    static bool flightLessThan(const QVariant& left, const QVariant& right);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool m_filterOnSelection = false;
    bool m_filterNoVideo = true;
    bool m_selectedValue = true;
    DroneSpecType::Type m_robotType = DroneSpecType::Unknown;
};

} // namespace korv
