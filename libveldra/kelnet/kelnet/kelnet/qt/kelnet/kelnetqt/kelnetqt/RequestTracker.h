#pragma once

#include <QHash>
#include <QObject>
#include <kelnetqt/Ack.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class ElapsedTimer;
class Request;
class Timer;

// Sends the packets of a dispatcher and retries those that must be
// acknowledged. A packet whose tracking requires an acknowledgement and whose
// header has a sequence part is kept and sent on every run at the interval of
// its stored priority until an acknowledgement names it (success) or its
// validity runs out (failure); any other packet is sent at once and counts as
// delivered. Results are reported on the watchers of the packet's messages.
//
// Slots connected to the watchers and receivers of sendPacket may send new
// packets or deliver acknowledgements while the tracker walks its table.
class KELNETQT_EXPORT RequestTracker : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 LowPriorityRetryIntervalMs = 1000;
    static constexpr quint32 MediumPriorityRetryIntervalMs = 500;
    static constexpr quint32 HighPriorityRetryIntervalMs = 250;

    explicit RequestTracker(QObject* parent = nullptr);

    // Runs every periodMs; a second call only changes the period.
    void start(int periodMs);

    // Milliseconds since the tracker was made.
    qint64 currentTimeMs() const;
    const QHash<quint32, Request*>& pendingRequests() const { return m_requests; }

signals:
    void sendPacket(const kelnetqt::Packet& packet);
    void requestRun();

public slots:
    void addPacket(const kelnetqt::Packet& packet);
    // Completes the request that the packet's acknowledgement part names.
    bool checkForAck(const kelnetqt::Packet& packet);
    bool ackPacket(const kelnetqt::Ack& ack);
    void run();

protected:
    void checkSendPackets();
    void removeExpiredPackets();
    void notifySuccess(const Packet& packet) const;
    void notifyFailure(const Packet& packet) const;
    static qint64 retryIntervalForPriority(const Header& header);

private:
    QHash<quint32, Request*> m_requests;
    ElapsedTimer* m_clock;
    Timer* m_runTimer;
};

} // namespace kelnetqt
