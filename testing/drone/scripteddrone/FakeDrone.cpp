/*
 * Joins one protocol stack to a UDP socket and streams live messages through it. What the stack's
 * link sends leaves through send; datagrams from the peer enter the link through readPending, and
 * the script and the stream families answer on the same dispatcher. A timer drives tick, which
 * turns the rates into whole messages. Their stamps come from m_timeUs, which only sendImu
 * advances. Call setPeer before streaming, since send discards everything while the peer port is
 * 0.
 */
#include "FakeDrone.h"

#include "UdpPipe.h"

#include <QNetworkDatagram>

namespace dronetest {

FakeDrone::FakeDrone(const Scenario& scenario, QObject* parent)
    : QObject(parent)
    , m_script(scenario, &m_stack.dispatcher, LoggerEndpoint)
{
    // The avionics answer on the same stack as the logger.
    m_stack.router.addInterface(AvionicsEndpoint, &m_stack.dispatcher);
    m_script.setIdentificationEndpoint(AvionicsEndpoint);
    m_stack.dispatcher.addFamily(&m_sensors);
    m_stack.dispatcher.addFamily(&m_state);
    m_stack.dispatcher.addFamily(&m_thermal);
    connect(&m_stack.link, &kelnetqt::Link::sendBytes, this, &FakeDrone::send);
    connect(&m_socket, &QUdpSocket::readyRead, this, &FakeDrone::readPending);
    // Qt's default coarse timer may be off by about 5 percent, which would shift the stream's
    // rates.
    m_streamTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_streamTimer, &QTimer::timeout, this, &FakeDrone::tick);
}

FakeDrone::~FakeDrone()
{
    // The socket is destroyed before the stack, so bytes the link sent during destruction would
    // otherwise reach send with no socket left.
    disconnect(&m_stack.link, nullptr, this, nullptr);
}

bool FakeDrone::bind(const QHostAddress& address, quint16 port)
{
    return m_socket.bind(address, port);
}

void FakeDrone::setPeer(const QHostAddress& address, quint16 port)
{
    m_peerAddress = address;
    m_peerPort = port;
}

void FakeDrone::claimNewerFamilies()
{
    QList<ptc::FamilyVersion> families;
    const auto& own = m_stack.dispatcher.families();
    // A family at version 3 is announced as 4 with its hash unchanged. Only the announcement
    // changes; the registered families stay as they are.
    for (auto it = own.begin(); it != own.end(); ++it)
        families.append(
            ptc::FamilyVersion(it.key(), quint16(it.value()->familyVersion() + 1), it.value()->familyHash()));
    // Changes a copy and puts it back, so the flights, robot and devices of the current scenario
    // are kept.
    Scenario scenario = m_script.scenario();
    scenario.families = families;
    m_script.setScenario(scenario);
}

void FakeDrone::startStreaming(int imuHz, int thermalHz, int tickMs)
{
    m_imuHz = imuHz;
    m_thermalHz = thermalHz;
    m_streamTimer.start(tickMs);
}

void FakeDrone::stopStreaming()
{
    m_streamTimer.stop();
}

kelnetqt::Header::OverrideFunc FakeDrone::stampedNow() const
{
    // Copied by value, so the header gets the time of this call even if m_timeUs moves on before
    // the function runs.
    const quint64 us = m_timeUs;
    return [us](kelnetqt::Header& header) { header.setTimestamp(kelnetqt::Timestamp(us), true); };
}

void FakeDrone::sendImu(int samples)
{
    for (int i = 0; i < samples; ++i) {
        // Stamps are 1000 microseconds apart whatever the rate, and the first sample carries 1000,
        // not 0.
        m_timeUs += 1000;
        const sens::Imu imu(qual::Vector3(0, 0, 9.81f, qual::Status()), qual::Vector3(0.1f, 0.2f, 0.3f, qual::Status()),
                            m_timeUs, 25);
        m_sensors.sendCameraImu(imu, kelnettest::Stack::PlainHeaderId, stampedNow());
        ++m_imuSent;
    }
}

void FakeDrone::sendAttitude()
{
    m_state.sendAttitude(qual::Orientation(0.01f, 0.02f, 0.03f, qual::Status()), kelnettest::Stack::PlainHeaderId,
                         stampedNow());
}

void FakeDrone::sendThermalFrame()
{
    kelnetqt::Array<quint16, 19200> pixels;
    // The pattern moves by one pixel per frame, so frames next to each other differ. The mask
    // keeps values within 14 bits: in frame 0, pixel 19199 becomes 2815.
    for (int i = 0; i < 19200; ++i)
        pixels[i] = quint16((i + m_thermalSent) & 0x3FFF);
    m_thermal.sendThermalFrame160x120(
        thm::ThermalFrame160x120(thm::FrameInfos(quint32(m_thermalSent), 0), thm::FrameInfos(), pixels),
        kelnettest::Stack::PlainHeaderId, stampedNow());
    ++m_thermalSent;
}

void FakeDrone::tick()
{
    // At 25 Hz and a 10 ms tick, 0.25 of a frame is added each time, so one goes out every fourth
    // tick. The remainder is carried over, because rounding per tick would send none at all. The
    // sum uses the set interval, not the time that passed, so late ticks are not made up.
    const double seconds = m_streamTimer.interval() / 1000.0;
    m_imuDue += m_imuHz * seconds;
    m_thermalDue += m_thermalHz * seconds;
    const int imu = int(m_imuDue);
    m_imuDue -= imu;
    sendImu(imu);
    // Sent after the samples, so it carries the stamp of the latest one; it goes out even when no
    // sample was due.
    sendAttitude();
    while (m_thermalDue >= 1) {
        m_thermalDue -= 1;
        sendThermalFrame();
    }
}

void FakeDrone::send(const QByteArray& bytes)
{
    if (m_peerPort == 0)
        return;
    // A block of twice MaxDatagram plus one byte leaves as three datagrams, and m_sent counts
    // three.
    for (qsizetype at = 0; at < bytes.size(); at += UdpPipe::MaxDatagram) {
        m_socket.writeDatagram(bytes.mid(at, UdpPipe::MaxDatagram), m_peerAddress, m_peerPort);
        ++m_sent;
    }
}

void FakeDrone::readPending()
{
    // Takes all that wait: QUdpSocket does not signal readyRead again while an earlier datagram is
    // left unread.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        // A socket bound to both IP versions reports an IPv4 sender as ::ffff:a.b.c.d; the
        // conversion lets it match the plain IPv4 peer.
        if (datagram.senderPort() != m_peerPort
            || !datagram.senderAddress().isEqual(m_peerAddress, QHostAddress::ConvertV4MappedToIPv4)) {
            ++m_dropped;
            continue;
        }
        ++m_received;
        m_stack.link.bytesReceived(datagram.data());
    }
}

} // namespace dronetest
