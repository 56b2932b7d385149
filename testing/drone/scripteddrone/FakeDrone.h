#pragma once

#include "ScriptedDrone.h"

#include <TwoStacks.h>

#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

namespace dronetest {

// A whole drone on a real UDP socket, for the robot connection's tests: the
// logger (endpoint 6) answers the protocol check and the logbook listing,
// the avionics (endpoint 2) the identification, both from a Scenario, and
// live IMU, attitude and thermal messages stream to the application
// (endpoint 4) on request.
//
// - `bind` takes the drone's address and port (a drone's is
//   192.168.41.1:42424); `setPeer` the application's, the only sender whose
//   datagrams are taken (others are counted as dropped). Frames leave in
//   datagrams of at most UdpPipe::MaxDatagram bytes.
// - `claimNewerFamilies` announces every family one version newer than
//   ours; `setSilent` answers nothing.
// - `startStreaming` sends, every `tickMs`, the IMU samples of that tick at
//   `imuHz`, one attitude, and a thermal frame at `thermalHz`.
class FakeDrone : public QObject
{
    Q_OBJECT
public:
    static constexpr quint8 LoggerEndpoint = 6;
    static constexpr quint8 AvionicsEndpoint = 2;
    static constexpr quint8 AppEndpoint = 4;

    explicit FakeDrone(const Scenario& scenario = Scenario(), QObject* parent = nullptr);
    ~FakeDrone() override;

    bool bind(const QHostAddress& address, quint16 port = 0);
    QHostAddress address() const { return m_socket.localAddress(); }
    quint16 port() const { return m_socket.localPort(); }
    QString errorString() const { return m_socket.errorString(); }
    void setPeer(const QHostAddress& address, quint16 port);
    // Closes the socket, freeing its port.
    void unbind() { m_socket.close(); }

    ScriptedDrone& script() { return m_script; }
    void setSilent(bool silent) { m_script.setSilent(silent); }
    void claimNewerFamilies();

    void startStreaming(int imuHz, int thermalHz, int tickMs = 10);
    void stopStreaming();
    // One tick's worth of messages, sent at once.
    void sendImu(int samples);
    void sendAttitude();
    void sendThermalFrame();

    int imuSent() const { return m_imuSent; }
    int thermalSent() const { return m_thermalSent; }
    int datagramsSent() const { return m_sent; }
    int datagramsReceived() const { return m_received; }
    int datagramsDropped() const { return m_dropped; }

private:
    void send(const QByteArray& bytes);
    void readPending();
    void tick();
    kelnetqt::Header::OverrideFunc stampedNow() const;

    kelnettest::Stack m_stack{LoggerEndpoint, AppEndpoint};
    ScriptedDrone m_script;
    sens::SensorsFamily m_sensors;
    st::StateFamily m_state;
    thm::ThermalFamily m_thermal;
    QUdpSocket m_socket;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    QTimer m_streamTimer;
    int m_imuHz = 0;
    int m_thermalHz = 0;
    double m_imuDue = 0;
    double m_thermalDue = 0;
    quint64 m_timeUs = 0;
    int m_imuSent = 0;
    int m_thermalSent = 0;
    int m_sent = 0;
    int m_received = 0;
    int m_dropped = 0;
};

} // namespace dronetest
