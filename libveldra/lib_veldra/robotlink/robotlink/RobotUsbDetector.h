#pragma once

#include <robotlink/IRobotDetector.h>
#include <robotlink/robotlink_export.h>

#include <QList>
#include <QMap>
#include <QString>

class QTimer;

namespace korv {

/// The polling period of `RobotUsbDetector`, in milliseconds.
extern ROBOTLINK_EXPORT const int RobotDetectionIntervalMs;

/// Detects a drone connected by USB from the computer's own addresses: a
/// local address in the drone's network ("192.168.41.x") means a drone at
/// 192.168.41.1, reached from that address.
///
/// - `startDetection` polls once per `RobotDetectionIntervalMs`, the first
///   poll one period later; there is no stop.
/// - `robotDetected` (id, 192.168.41.1, 42424, local address, 42425) is
///   emitted before the drone is recorded; a second local address in the
///   drone's network changes nothing.
/// - A recorded drone missing from a poll is reported by `robotUndetected`
///   (in ascending order of the drone's address) before it is forgotten; it
///   gets a new id when it comes back.
class ROBOTLINK_EXPORT RobotUsbDetector : public IRobotDetector
{
    Q_OBJECT
public:
    static constexpr ushort DroneUdpPort = 42424;
    static constexpr ushort LocalUdpPort = 42425;

    explicit RobotUsbDetector(QObject* parent = nullptr);
    ~RobotUsbDetector() override;

    /// The number of drones detected and not reported gone.
    int count() const;

public Q_SLOTS:
    void startDetection() override;
    void detectRobots() override;

protected:
    void detectRobotsFromAddresses(const QList<QHostAddress>& addresses);

private:
    QMap<QString, int> m_detected;
    QTimer* m_timer;
};

} // namespace korv
