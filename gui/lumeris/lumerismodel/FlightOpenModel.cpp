/*
 * Connects the list of known flights to the objects that act on them. The list model shows the
 * manager's database list and emits requests that carry uuids; the slots here turn each uuid back
 * into a listed descriptor and pass it to the flight manager or the central object. Removal does
 * more: it deletes files first and touches the database and the list only once that has succeeded.
 */
#include "lumerismodel/FlightOpenModel.h"

#include "lumerismodel/LumerisModelLogging_p.h"

#include <core/ICoreNotifier.h>
#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightLoader.h>
#include <mission/IFlightDatabase.h>

namespace korv {

FlightOpenModel::FlightOpenModel(IVeldra* veldra, QObject* parent) : QObject(parent), m_veldra(veldra)
{
    // Returning here leaves the list model null and nothing connected. With a central object but
    // no manager, the list model is still made, over a null list.
    if (!m_veldra)
        return;
    IFlightManager* manager = flightManager();
    m_flights = new FlightDescriptorListModel(databaseList(), this);
    m_flights->setOrdering(FlightDescriptorListModel::OrderLastOpenedDate);
    m_flights->setFilterNotVideo(false);
    if (manager)
        connect(manager, &IFlightManager::flightOpened, m_flights, &FlightDescriptorListModel::reorder);
    // A row asks from its delegate's click. Opening turns the event loop and
    // moves the opened flight to the top, on which the views drop their
    // delegates: it runs once the click's handler returned.
    connect(m_flights, &FlightDescriptorListModel::openFlight, this, &FlightOpenModel::onFlightToOpen,
            Qt::QueuedConnection);
    // Unlike opening, these requests run directly, inside the emitting call.
    connect(m_flights, &FlightDescriptorListModel::mapFlight, this, &FlightOpenModel::onFlightToMap);
    connect(m_flights, &FlightDescriptorListModel::flightClicked, this, &FlightOpenModel::flightClicked);
    connect(m_flights, &FlightDescriptorListModel::removeFlights, this, &FlightOpenModel::removeFlights);
}

FlightOpenModel::~FlightOpenModel() = default;

FlightDescriptorListModel* FlightOpenModel::flights() const
{
    return m_flights;
}

IFlightManager* FlightOpenModel::flightManager() const
{
    return m_veldra ? m_veldra->flightManager() : nullptr;
}

FlightDescriptorList* FlightOpenModel::databaseList() const
{
    IFlightManager* manager = flightManager();
    return manager ? manager->flights() : nullptr;
}

FlightDescriptor* FlightOpenModel::listed(const QString& uid) const
{
    FlightDescriptorList* list = databaseList();
    return list ? list->flight(uid) : nullptr;
}

void FlightOpenModel::onFlightToOpen(const QString& uid)
{
    // The uuid is looked up when the queued call runs, not at the click, so the descriptor comes
    // from the list as it stands by then.
    if (IFlightManager* manager = flightManager(); manager && databaseList())
        manager->openFlight(listed(uid));
}

void FlightOpenModel::onFlightToMap(const QString& uid)
{
    if (m_veldra && databaseList())
        m_veldra->mapFlightWhole(listed(uid));
}

void FlightOpenModel::removeFlights(const QStringList& uids)
{
    IFlightManager* manager = flightManager();
    FlightDescriptorList* list = databaseList();
    // A non-null list can only come from a non-null manager, itself reached through a non-null
    // central object, so both are used below without another check.
    if (!list)
        return;
    // What the library's other flights name is kept.
    QStringList library;
    for (const FlightDescriptor* listed : list->flights())
        library << listed->flight().ekvoFilePath();
    for (const QString& uid : uids) {
        FlightDescriptor* descriptor = list->flight(uid);
        // An open or unknown flight skips only its own turn; the remaining uuids are still
        // handled.
        if (manager->openedFlight(uid)) {
            qCWarning(lcLumerisModel) << "Trying to remove an opened flight";
            continue;
        }
        if (!descriptor)
            continue;
        const QString path = descriptor->flight().ekvoFilePath();
        QStringList remaining;
        if (!FlightDataManager::removeFlight(descriptor->flight(), &remaining, library)) {
            // It stays listed, with its flight file: the user is told what
            // is left of it.
            const QString name = descriptor->flight().flightDisplay();
            qCWarning(lcLumerisModel) << "Flight not wholly deleted:" << name << remaining;
            if (ICoreNotifier* notifier = m_veldra->notifier()) {
                notifier->notifyFlightDeleted(Tasks::Failure, name + QLatin1Char('\n')
                                                  + tr("Files not deleted: %1").arg(remaining.join(QStringLiteral(", "))));
            }
            continue;
        }
        // Reached only when the deletion succeeded. The flight is forgotten by its file path and
        // the row goes last, so a failed deletion leaves both the database entry and the row in
        // place.
        manager->forgetFlight(path);
        list->remove(uid);
    }
}

} // namespace korv
