/*
 * Turns what the user asks of the found flights into flight-manager calls. The constructor wraps
 * the manager's import list in a list model and connects its bulk actions to the slots here; copy
 * and move meet in `importFlights`, which resolves the uuids again at that moment. The import
 * folder is not kept in this class: it is read from the core settings on each call, and their
 * change signal is passed on as `importPathChanged`.
 */
#include "lumerismodel/FlightImporterModel.h"

#include "lumerismodel/FlightDescriptorListModel.h"
#include "lumerismodel/LumerisModelLogging_p.h"

#include <core/CoreSettings.h>
#include <core/IFlightManager.h>
#include <mission/FlightDescriptor.h>

namespace korv {

FlightImporterModel::FlightImporterModel(IFlightManager* flightManager, QObject* parent)
    : QObject(parent), m_flightManager(flightManager)
{
    // Without a manager `m_flightToImport` stays null, which is why `selectAll` tests it before
    // forwarding.
    if (!m_flightManager)
        return;
    if (FlightDescriptorList* list = m_flightManager->flightsToImport()) {
        m_flightToImport = new FlightDescriptorListModel(list, this);
        connect(m_flightToImport, &FlightDescriptorListModel::copyFlights, this, &FlightImporterModel::onFlightsToCopy);
        connect(m_flightToImport, &FlightDescriptorListModel::moveFlights, this, &FlightImporterModel::onFlightsToMove);
        connect(m_flightToImport, &FlightDescriptorListModel::removeFlights, this,
                &FlightImporterModel::onFlightsToRemove);
        // Opening turns the event loop, over which the found flights may
        // change: it runs once the row's click handler returned.
        connect(m_flightToImport, &FlightDescriptorListModel::openFlight, this, &FlightImporterModel::onFlightToOpen,
                Qt::QueuedConnection);
    }
    if (CoreSettings* settings = m_flightManager->coreSettings())
        connect(settings, &CoreSettings::importFolderChanged, this, &FlightImporterModel::importPathChanged);
}

FlightImporterModel::~FlightImporterModel() = default;

bool FlightImporterModel::connected() const
{
    return false;
}

void FlightImporterModel::setImportDebug(bool importDebug)
{
    // Signals only on a real change, so a binding that writes the value back does not loop. The
    // flag starts as true, so a first call with true is silent.
    if (importDebug == m_importDebug)
        return;
    m_importDebug = importDebug;
    Q_EMIT importDebugChanged();
}

QStringList FlightImporterModel::importPaths() const
{
    const CoreSettings* settings = m_flightManager ? m_flightManager->coreSettings() : nullptr;
    return settings ? QStringList{settings->importFolder()} : QStringList();
}

QString FlightImporterModel::importPath() const
{
    const CoreSettings* settings = m_flightManager ? m_flightManager->coreSettings() : nullptr;
    return settings ? settings->importFolder() : QString();
}

void FlightImporterModel::selectAll(bool select)
{
    if (m_flightToImport)
        m_flightToImport->selectAll(select);
}

void FlightImporterModel::importPathBrowsed(QString importPath)
{
    // No signal is raised here: `importPathChanged` comes back through the settings'
    // `importFolderChanged`, connected in the constructor.
    if (CoreSettings* settings = m_flightManager ? m_flightManager->coreSettings() : nullptr)
        settings->setImportFolder(importPath);
}

void FlightImporterModel::importFlights(const QStringList& uuids, bool move)
{
    if (!m_flightManager || !m_flightManager->flightsToImport() || !m_flightManager->coreSettings())
        return;
    // The folder is read once, so one batch goes to one folder even if the setting changes during
    // the loop. With uuids A, B and C of which B has left the list, A and C are imported and B
    // costs one warning.
    const FlightDescriptorList* list = m_flightManager->flightsToImport();
    const QString folder = m_flightManager->coreSettings()->importFolder();
    for (const QString& uuid : uuids) {
        FlightDescriptor* descriptor = list->flight(uuid);
        if (!descriptor) {
            qCWarning(lcLumerisModel) << "Flight to import no longer listed, skipped:" << uuid;
            continue;
        }
        m_flightManager->importFlight(descriptor, folder, move, m_importDebug);
    }
}

void FlightImporterModel::onFlightsToCopy(QStringList flights)
{
    importFlights(flights, false);
}

void FlightImporterModel::onFlightsToMove(QStringList flights)
{
    importFlights(flights, true);
}

void FlightImporterModel::onFlightsToRemove(QStringList flights)
{
    if (!m_flightManager)
        return;
    qCDebug(lcLumerisModel) << "On flights to remove" << flights;
    // Unlike an import, the uuids are handed over in one call and are not compared with the list
    // first.
    m_flightManager->deleteImportFlights(flights);
}

void FlightImporterModel::onFlightToOpen(QString uid)
{
    // The uid is looked up among the manager's `flights()`, not in the import list, so a found
    // flight that has not been imported yet opens nothing.
    if (!m_flightManager || !m_flightManager->flights())
        return;
    if (FlightDescriptor* descriptor = m_flightManager->flights()->flight(uid))
        m_flightManager->openFlight(descriptor);
}

} // namespace korv
