#pragma once

#include <lumerismodel/FirmwareUpdaterModel.h>
#include <lumerismodel/lumerismodel_export.h>

#include <QObject>

class QJSEngine;
class QNetworkAccessManager;
class QObjectPrivate;
class QQmlEngine;

namespace korv {

class IUpdateManager;
class RobotList;

/// Makes the firmware update model of a drone, the QML singleton
/// "FirmwareUpdaterModelFactory".
///
/// - A drone of the robot list gets a model over its own updater.
/// - Any other id gets a model over a new stand-alone `FirmwareUpdater`
///   (without parent; its target is set through the model's robotIp) that
///   deletes itself when an upload ends, or with its model when no upload
///   runs then; a model destroyed during an upload leaves the updater to
///   finish it first.
/// - Without network access manager nothing is made.
/// - One process-wide instance (`get`), made on first use without parent and
///   held through a guarded pointer: after its deletion the next use makes a
///   new one. The update manager, network access manager and robot list are
///   set by the program and not owned.
class LUMERISMODEL_EXPORT FirmwareUpdaterModelFactory : public QObject
{
    Q_OBJECT

public:
    FirmwareUpdaterModelFactory();
    explicit FirmwareUpdaterModelFactory(QObject* parent);
    ~FirmwareUpdaterModelFactory() override;

    static FirmwareUpdaterModelFactory* get();
    /// The QML singleton provider: `get()`.
    static FirmwareUpdaterModelFactory* provider(QQmlEngine* engine, QJSEngine* scriptEngine);

    void setFirmwareUpdater(IUpdateManager* updateManager);
    void setNetworkAccessManager(QNetworkAccessManager* network);
    void setRobotList(RobotList* robots);

    /// The update model of the drone `id`, owned by `parent`; null without
    /// network access manager.
    Q_INVOKABLE korv::FirmwareUpdaterModel* create(int id, QObject* parent = nullptr);

protected:
    FirmwareUpdaterModelFactory(QObjectPrivate& dd, QObject* parent);

private:
    IUpdateManager* m_updateManager = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    RobotList* m_robots = nullptr;
};

} // namespace korv
