#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <lumerismodel/FlightDescriptorListModel.h>
#include <lumerismodel/FlightDescriptorModel.h>

#include <QObject>
#include <QString>
#include <QStringList>

namespace korv {

class FlightDescriptor;
class FlightDescriptorList;
class IFlightManager;
class IVeldra;

/// The flight library: every flight of the flight database as a list model
/// (last opened first, flights without video shown), whose requests reach
/// the central object (not owned) and its flight manager.
///
/// - Open: the flight manager opens the listed descriptor of the uuid.
/// - Map: the central object maps the whole listed flight.
/// - Remove: each flight that is not open has its files deleted (not those
///   another flight file names, the library's flights included:
///   `FlightDataManager::removeFlight`) and, only when that succeeded, its
///   database entry and its row removed; an open flight is never removed (a
///   warning says so). A deletion that fails keeps the flight listed, with
///   its flight file, and tells the user through the central object's
///   notifier ("Flight not deleted") which files remain.
/// - A flight just opened moves up: the list is sorted again on every
///   `flightOpened` of the manager.
///
/// Built without a central object, `flights` is null and every request is
/// ignored.
class LUMERISMODEL_EXPORT FlightOpenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::FlightDescriptorListModel* flights READ flights CONSTANT)

public:
    explicit FlightOpenModel(IVeldra* veldra, QObject* parent = nullptr);
    ~FlightOpenModel() override;

    FlightDescriptorListModel* flights() const;

Q_SIGNALS:
    void flightClicked(korv::FlightDescriptorModel* flight);

protected Q_SLOTS:
    void onFlightToOpen(const QString& uid);
    void onFlightToMap(const QString& uid);
    void removeFlights(const QStringList& uid);

private:
    IFlightManager* flightManager() const;
    /// The flight database's list of the flight manager, or null.
    FlightDescriptorList* databaseList() const;
    /// The listed descriptor of the uuid, or null.
    FlightDescriptor* listed(const QString& uid) const;

    IVeldra* m_veldra;
    FlightDescriptorListModel* m_flights = nullptr;
};

} // namespace korv
