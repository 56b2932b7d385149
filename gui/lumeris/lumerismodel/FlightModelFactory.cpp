/*
 * Gives a flight view the model of a flight that is already open. It looks the uuid up in the
 * flight manager, builds the model over a fresh map view, then wires the model's signals: a close
 * request goes to the manager, and reports of left-out videos or an unread cloud go to the
 * notifier. The central object has to be set before a model can be made.
 */
#include "lumerismodel/FlightModelFactory.h"

#include "LumerisModelLogging_p.h"
#include "lumerismodel/FlightModel.h"

#include <core/ICoreNotifier.h>
#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/MapViewData.h>
#include <videodeckmodel/FlightVideoModel.h>
#include <viewer/Viewer3dModel.h>

namespace korv {

QPointer<FlightModelFactory> FlightModelFactory::s_instance;

FlightModelFactory* FlightModelFactory::get()
{
    // The guarded pointer turns null when the instance is deleted. The replacement starts without
    // a central object, so setVeldra has to be called again on it.
    if (!s_instance)
        s_instance = new FlightModelFactory();
    return s_instance;
}

QObject* FlightModelFactory::provider(QQmlEngine*, QJSEngine*)
{
    return get();
}

void FlightModelFactory::setVeldra(IVeldra* veldra)
{
    m_veldra = veldra;
}

FlightModel* FlightModelFactory::create(const QString& uuid, QObject* parent)
{
    Flight* flight = nullptr;
    IFlightManager* manager = m_veldra ? m_veldra->flightManager() : nullptr;
    if (manager && !uuid.isEmpty()) {
        flight = manager->openedFlight(uuid);
        qCDebug(lcLumerisModel) << "Create flight model" << flight << uuid;
    }
    if (!flight) {
        qCWarning(lcLumerisModel) << "Not able to create a flight model !!!";
        return nullptr;
    }
    auto* mapView = new MapViewData(parent);
    auto* model = new FlightModel(flight, mapView, parent);
    // Without a parent the map view data goes with the model.
    if (!parent)
        mapView->setParent(model);
    // The manager cannot be null here, because a flight was found and only the manager supplies
    // one.
    connect(model, &FlightModel::askClose, manager, &IFlightManager::closeFlight);
    // Videos the player leaves out are told, with the flight's name.
    const QString name = flight->descriptor() ? flight->descriptor()->flight().flightDisplay() : uuid;
    // The name is captured by value at creation, while the notifier is looked up at each signal.
    // The model as context ends the connection when it is destroyed.
    connect(model->video(), &VideoModel::filesLeftOut, model, [this, name](const QStringList& leftOut) {
        if (ICoreNotifier* notifier = m_veldra ? m_veldra->notifier() : nullptr)
            notifier->notifyFlightFilesLeftOut(name, leftOut);
    });
    connect(model->viewer3d(), &Viewer3dModel::cloudNotRead, model, [this, name](const QString& reason) {
        if (ICoreNotifier* notifier = m_veldra ? m_veldra->notifier() : nullptr)
            notifier->notifyFlightFilesLeftOut(name, {reason});
    });
    return model;
}

FlightModel* FlightModelFactory::create(const QString& uuid)
{
    return create(uuid, nullptr);
}

} // namespace korv
