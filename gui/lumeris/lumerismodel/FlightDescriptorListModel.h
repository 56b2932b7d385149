#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <lumerismodel/FlightDescriptorItemModel.h>

#include <dronespec/DroneSpecType.h>

#include <QObject>
#include <QStringList>

class QSortFilterProxyModel;

namespace korv {

class FlightDescriptorList;
class FlightDescriptorProxyItemModel;

/// A list of flights for the user interface (the flight library, the recent
/// flights, the import lists) over a `FlightDescriptorList`, which it follows
/// for its whole life; a null list leaves it empty.
///
/// `model` holds every flight; `proxy` shows them sorted by `ordering`
/// (newest flight first after construction; equal keys keep the order the
/// flights were added in; "Flight Name" orders by the flights' own names),
/// without flights lacking video unless `setFilterNotVideo(false)`, and only
/// of `robotType` when one is set. `proxyByInspection` shows `proxy`'s rows
/// with each inspection's flights together (inspections in locale-aware
/// order, `proxy`'s order within each), for lists sectioned by inspection. The
/// user's per-flight and bulk actions come out as signals carrying uuids;
/// the list's owner decides what they mean.
///
/// The selection acts on the rows `proxy` shows: `selectAll` ticks or
/// unticks only those, and `numberSelected`, `copy`, `move` and `remove`
/// count and carry only the ticked ones among them (a ticked row hidden by a
/// filter is left out). `copy` and `move` leave out the flights being
/// imported or imported; a row whose flight becomes imported is unticked.
///
/// `hiddenWithoutVideo` counts the flights of `robotType` (of any type when
/// none is set) that the no-video filter keeps out of `proxy`: 0 while the
/// filter is off. A list can then say why it shows fewer flights than were
/// found.
class LUMERISMODEL_EXPORT FlightDescriptorListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxy READ proxy CONSTANT)
    Q_PROPERTY(QAbstractItemModel* proxyByInspection READ proxyByInspection CONSTANT)
    Q_PROPERTY(int numberSelected READ numberSelected NOTIFY numberSelectedChanged)
    Q_PROPERTY(Ordering ordering READ ordering WRITE setOrdering NOTIFY orderingChanged)
    Q_PROPERTY(korv::DroneSpecType::Type robotType READ robotType WRITE setRobotType NOTIFY robotTypeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasTarvo2Flights READ hasTarvo2Flights NOTIFY countChanged)
    Q_PROPERTY(bool hasTarvo3Flights READ hasTarvo3Flights NOTIFY countChanged)
    Q_PROPERTY(int hiddenWithoutVideo READ hiddenWithoutVideo NOTIFY hiddenWithoutVideoChanged)

public:
    enum Ordering {
        Unknown = 0,
        OrderLastOpenedDate = 1,
        OrderFlightDate = 2,
        OrderFlightName = 3,
    };
    Q_ENUM(Ordering)

    explicit FlightDescriptorListModel(FlightDescriptorList* list, QObject* parent = nullptr);
    ~FlightDescriptorListModel() override;

    QAbstractItemModel* model() const;
    QAbstractItemModel* proxy() const;
    QAbstractItemModel* proxyByInspection() const;
    FlightDescriptorItemModel* itemModel() const { return m_itemModel; }
    FlightDescriptorProxyItemModel* proxyModel() const { return m_proxy; }
    int numberSelected() const;
    Ordering ordering() const { return m_ordering; }
    void setOrdering(Ordering ordering);
    DroneSpecType::Type robotType() const;
    void setRobotType(DroneSpecType::Type robotType);
    int count() const;
    bool hasTarvo2Flights() const;
    bool hasTarvo3Flights() const;
    int hiddenWithoutVideo() const { return m_hiddenWithoutVideo; }

    /// Whether flights without video are hidden (the proxy's no-video filter).
    void setFilterNotVideo(bool filter);

    Q_INVOKABLE void copy();
    Q_INVOKABLE void move();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void selectAll(bool select);
    /// Does nothing: opening goes through the rows' own `open`.
    Q_INVOKABLE void open();

public Q_SLOTS:
    /// Sorts and filters again with the current data (after a flight was opened).
    void reorder();

Q_SIGNALS:
    void copyFlights(QStringList uid);
    void moveFlights(QStringList uid);
    void removeFlights(QStringList uid);
    void openFlight(QString uid);
    void mapFlight(QString uid);
    void flightClicked(korv::FlightDescriptorModel* model);
    void numberSelectedChanged();
    void orderingChanged();
    void countChanged();
    void robotTypeChanged();
    void hiddenWithoutVideoChanged();

protected:
    void setSorting(FlightDescriptorItemModel::Column column, Qt::SortOrder order);

protected Q_SLOTS:
    void onFlightsAdded(QStringList uid);
    void onFlightRemoved(QString uid);

private:
    void countHiddenWithoutVideo();

    FlightDescriptorList* m_list;
    FlightDescriptorItemModel* m_itemModel;
    FlightDescriptorProxyItemModel* m_proxy;
    QSortFilterProxyModel* m_byInspection;
    Ordering m_ordering = Unknown;
    int m_hiddenWithoutVideo = 0;
};

} // namespace korv
