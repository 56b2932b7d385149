#pragma once

#include <QByteArray>
#include <QPointer>
#include <kelnetqt/Interface.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class BandwidthLimiter;
class Wrapper;

// The node between a byte stream and packets. Bytes given to bytesReceived
// are deframed and each packet leaves through packetOutput with the link's
// own endpoint as its source; packets handed to packetInput are framed (after
// pacing by the bandwidth limiter, when one is set) and leave as sendBytes.
class KELNETQT_EXPORT Link : public Interface
{
    Q_OBJECT

public:
    explicit Link(QObject* parent = nullptr);

    // Paces outgoing packets through limiter; null sends them straight to the
    // framer. The link does not own the limiter; once the limiter is
    // destroyed, the link frames its packets directly again.
    void setBandwidthLimiter(BandwidthLimiter* limiter);
    BandwidthLimiter* bandwidthLimiter() const;

signals:
    void sendBytes(const QByteArray& bytes);

public slots:
    void bytesReceived(const QByteArray& bytes);
    void packetInput(const kelnetqt::Packet& packet) override;

protected slots:
    void onPacketReceived(kelnetqt::Packet& packet);

private:
    Wrapper* m_wrapper;
    QPointer<BandwidthLimiter> m_limiter;
};

} // namespace kelnetqt
