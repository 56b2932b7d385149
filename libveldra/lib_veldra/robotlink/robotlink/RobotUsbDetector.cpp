/*
 * Polls the computer's own addresses with a timer and compares them with the drones recorded so
 * far. Each poll starts from a copy of the record, strikes out what it finds again and reports the
 * rest as gone, so a drone that stays connected causes no signals.
 */
#include "RobotUsbDetector.h"

#include "RobotLinkLogging_p.h"

#include <QNetworkInterface>
#include <QTimer>

namespace korv {

const int RobotDetectionIntervalMs = 1000;

namespace {

const QString DroneNetworkPrefix = QStringLiteral("192.168.41");
const QString DroneAddress = QStringLiteral("192.168.41.1");

} // namespace

RobotUsbDetector::RobotUsbDetector(QObject* parent)
    : IRobotDetector(parent)
    , m_timer(new QTimer(this))
{
    // A precise timer: a coarse one may fire up to 5 % early.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { detectRobots(); });
}

RobotUsbDetector::~RobotUsbDetector() = default;

int RobotUsbDetector::count() const
{
    return m_detected.count();
}

void RobotUsbDetector::startDetection()
{
    m_timer->start(RobotDetectionIntervalMs);
}

void RobotUsbDetector::detectRobots()
{
    detectRobotsFromAddresses(QNetworkInterface::allAddresses());
}

void RobotUsbDetector::detectRobotsFromAddresses(const QList<QHostAddress>& addresses)
{
    QMap<QString, int> remaining = m_detected;
    for (const QHostAddress& address : addresses) {
        if (!address.toString().startsWith(DroneNetworkPrefix, Qt::CaseSensitive))
            continue;
        const QString key = DroneAddress;
        if (m_detected.contains(key)) {
            remaining.remove(key);
            continue;
        }
        const int id = nextRobotId();
        qCDebug(lcRobotDetection) << "Robot detected:" << id << key << DroneUdpPort;
        emit robotDetected(id, QHostAddress(key), DroneUdpPort, address, LocalUdpPort);
        m_detected.insert(key, id);
    }
    // Iterating over the copy lets entries leave m_detected inside the loop without invalidating
    // the iterator.
    for (auto it = remaining.cbegin(); it != remaining.cend(); ++it) {
        qCDebug(lcRobotDetection) << "Robot no longer detected:" << it.key() << it.value();
        emit robotUndetected(it.value());
        m_detected.remove(it.key());
    }
}

} // namespace korv
