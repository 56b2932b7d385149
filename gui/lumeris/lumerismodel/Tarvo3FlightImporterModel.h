#pragma once

#include <lumerismodel/FlightImporterModel.h>

#include <robotlink/ConnectedRobot.h>

namespace korv {

class RobotManager;

/// The importer of the newer drone model, connected over the network. It
/// follows the drone of the robot manager with the lowest id: `detected`
/// while a drone's handshake runs, `connecting` while the drone is connected
/// but not yet ready for import, `connected` once it is, and the drone's
/// readiness flags. Every found flight is listed, with or without video.
/// After a drone storage was cleared the drone is searched again.
class LUMERISMODEL_EXPORT Tarvo3FlightImporterModel : public FlightImporterModel
{
    Q_OBJECT
    Q_PROPERTY(bool listIdle READ listIdle WRITE setListIdle NOTIFY listIdleChanged)
    Q_PROPERTY(bool detected READ detected NOTIFY detectedChanged)
    Q_PROPERTY(bool connecting READ connecting)
    Q_PROPERTY(bool logbookDownloaded READ logbookDownloaded NOTIFY connectionStateChanged)
    Q_PROPERTY(bool cameraReady READ cameraReady NOTIFY connectionStateChanged)
    Q_PROPERTY(bool avionicsReady READ avionicsReady NOTIFY connectionStateChanged)
    Q_PROPERTY(bool obcReady READ obcReady NOTIFY connectionStateChanged)
    Q_PROPERTY(bool obcLoginFailed READ obcLoginFailed NOTIFY connectionStateChanged)

public:
    Tarvo3FlightImporterModel(IFlightManager* flightManager, RobotManager* robotManager, QObject* parent);
    ~Tarvo3FlightImporterModel() override;

    /// Searches the current drone (the force argument is not used: the
    /// drone's flight finder always runs), listing idle phases when
    /// `listIdle` is on.
    Q_INVOKABLE void findFlights(bool force) override;
    Q_INVOKABLE void findFlights() { findFlights(false); }
    /// The current drone is ready for import.
    bool connected() const override;

    bool listIdle() const { return m_listIdle; }
    /// On a change: stores it, searches the drone again, then notifies.
    void setListIdle(bool listIdle);
    bool detected() const;
    bool connecting() const;
    bool logbookDownloaded() const;
    bool cameraReady() const;
    bool avionicsReady() const;
    bool obcReady() const;
    bool obcLoginFailed() const;

Q_SIGNALS:
    void listIdleChanged();
    void connectionStateChanged();
    void detectedChanged();

protected Q_SLOTS:
    /// Does nothing: the central object searches a drone that becomes ready.
    void autoFindFlights() override;
    void onRobotAdded(const korv::ConnectedRobot* robot);
    void onRobotRemoved(const korv::ConnectedRobot* robot);
    void onStorageCleared(bool success);

private:
    /// The connected drone with the lowest id, or null.
    const ConnectedRobot* robot() const;
    /// The current drone's readiness flags, all false without one.
    ConnectedRobot::ConnectionState state() const;

    RobotManager* m_robotManager;
    bool m_listIdle = false;
};

} // namespace korv
