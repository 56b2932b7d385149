#pragma once

#include <QList>
#include <QObject>
#include <kelnetqt/Packet.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class Timer;

// Paces the packets a link writes: queues them by stored header priority
// (highest first, arrival order within one priority) and releases one packet
// per pause through sendPacket, the pause lasting as long as the released
// packet takes at the maximum rate. Nothing is released before start.
class KELNETQT_EXPORT BandwidthLimiter : public QObject
{
    Q_OBJECT

public:
    static constexpr double DefaultBandwidth = 1000000.0;

    explicit BandwidthLimiter(QObject* parent = nullptr);

    // Queues packet unless a packet with its id is queued already.
    void addPacket(const Packet& packet);
    // Lets every queued packet run the pacing loop; a second call changes nothing.
    void start() const;

    bool isWaiting() const;
    const QList<Packet>& packetsQueue() const { return m_queue; }

    // Bytes per second; a rate that is not positive is ignored.
    void setMaxBandwidth(double bytesPerSecond);
    double maxBandwidth() const { return m_maxBandwidth; }

signals:
    void sendPacket(const kelnetqt::Packet& packet);
    void runRequested();

public slots:
    void run();
    // Releases the first queued packet at once and starts its pause.
    void sendNext();

protected:
    // The pause after packet, in milliseconds.
    int calculatedDelay(const Packet& packet) const;

private:
    double m_maxBandwidth = DefaultBandwidth;
    QList<Packet> m_queue;
    Timer* m_pauseTimer;
};

} // namespace kelnetqt
