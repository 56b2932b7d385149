#pragma once

#include <robotlink/robotlink_export.h>

#include <QHostAddress>
#include <QObject>

namespace korv {

/// Detection of connected drones. Each detection carries a robot id, handed
/// out 0, 1, 2 ... in the order of detection and never given twice during
/// the life of the detector: the id is the identity of one connection
/// episode.
class ROBOTLINK_EXPORT IRobotDetector : public QObject
{
    Q_OBJECT
public:
    IRobotDetector();
    explicit IRobotDetector(QObject* parent);
    ~IRobotDetector() override;

public Q_SLOTS:
    virtual void startDetection() = 0;
    virtual void detectRobots() = 0;

Q_SIGNALS:
    void robotDetected(int id, QHostAddress targetIp, ushort targetPort, QHostAddress localIp, ushort localPort);
    void robotUndetected(int id);

protected:
    IRobotDetector(QObjectPrivate& dd, QObject* parent);

    /// The next robot id; every call gives a new one.
    int nextRobotId();

private:
    qint32 m_nextId = 0;
};

} // namespace korv
