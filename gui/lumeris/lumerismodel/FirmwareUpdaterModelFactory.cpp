/*
 * Creates firmware update models over either a connected robot's own updater or a new stand-alone
 * one. The three pointers set on the factory are read at each create call, so a later change
 * affects only models made afterwards. For the stand-alone case, two connections decide which
 * event deletes the updater.
 */
#include "FirmwareUpdaterModelFactory.h"

#include <firmwareupdater/FirmwareUpdater.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>

#include <QPointer>

namespace korv {

namespace {

// A static inside the function is built on first use, which avoids depending on the initialisation
// order of other files.
QPointer<FirmwareUpdaterModelFactory>& instance()
{
    static QPointer<FirmwareUpdaterModelFactory> factory;
    return factory;
}

} // namespace

FirmwareUpdaterModelFactory::FirmwareUpdaterModelFactory() : QObject() {}

FirmwareUpdaterModelFactory::FirmwareUpdaterModelFactory(QObject* parent) : QObject(parent) {}

FirmwareUpdaterModelFactory::FirmwareUpdaterModelFactory(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent)
{
}

FirmwareUpdaterModelFactory::~FirmwareUpdaterModelFactory() = default;

FirmwareUpdaterModelFactory* FirmwareUpdaterModelFactory::get()
{
    QPointer<FirmwareUpdaterModelFactory>& factory = instance();
    if (!factory)
        factory = new FirmwareUpdaterModelFactory();
    return factory;
}

FirmwareUpdaterModelFactory* FirmwareUpdaterModelFactory::provider(QQmlEngine*, QJSEngine*) { return get(); }

void FirmwareUpdaterModelFactory::setFirmwareUpdater(IUpdateManager* updateManager) { m_updateManager = updateManager; }

void FirmwareUpdaterModelFactory::setNetworkAccessManager(QNetworkAccessManager* network) { m_network = network; }

void FirmwareUpdaterModelFactory::setRobotList(RobotList* robots) { m_robots = robots; }

FirmwareUpdaterModel* FirmwareUpdaterModelFactory::create(int id, QObject* parent)
{
    if (!m_network)
        return nullptr;
    // An id that is not listed yields null and so takes the stand-alone path.
    ConnectedRobot* connected = m_robots ? m_robots->robots().value(id) : nullptr;
    if (connected)
        return new FirmwareUpdaterModel(connected->editRobot(), connected->updater(), parent);

    auto* updater = new FirmwareUpdater(m_updateManager, m_network);
    // deleteLater waits for the event loop, so other slots on finished can still use the updater.
    connect(updater, &IFirmwareUpdater::finished, updater, &QObject::deleteLater);
    auto* model = new FirmwareUpdaterModel(nullptr, updater, parent);
    // A running upload deletes its updater when it ends.
    connect(model, &QObject::destroyed, updater, [updater] {
        // The updater is also the context of this connection, so Qt drops the lambda when the
        // updater goes first and the captured pointer is never used after that.
        if (!updater->isRunning())
            updater->deleteLater();
    });
    return model;
}

} // namespace korv
