#pragma once

#include <connection/IConnection.h>
#include <connection/KelnetEndpoint.h>
#include <connection/connection_export.h>

#include <QByteArray>
#include <QList>
#include <QPointer>

namespace kelnetqt {
class Link;
class RequestTracker;
class Router;
} // namespace kelnetqt

namespace kelserviceqt {
class IdentificationClient;
class LogbookClient;
class ProtocolCheck;
} // namespace kelserviceqt

namespace korv {

/// The protocol connection of one drone: a byte link towards the drone's
/// endpoints, this application's endpoint, a router joining them, a request
/// tracker, and the service clients of the handshake and the logbook.
///
/// - Bytes from the drone go in through `bytesReceived`; the frames for the
///   drone leave through `sendBytes`.
/// - The link serves the remote endpoints (the first one is the onboard
///   logger); the endpoint's dispatcher serves the local one and receives
///   every packet that names no destination.
/// - Header templates of the dispatcher: `PlainHeaderId` (sequence and
///   timestamp, addressed to the first remote) and `RequestHeaderId` (the
///   same, acknowledged, valid for `RequestValidityMs`).
/// - `protocolCheck`, `identificationClient` and `logbookClient` are made by
///   the constructor and owned; the protocol check and the logbook client ask
///   the first remote. The identification client knows that the link serves
///   every remote, so it takes an answer without routing (which the link
///   marks with the first remote) as from the remote it asked; a routed
///   answer still counts only as from its routing's source.
/// - The handshaker is not owned; the connection reports its outcome as
///   `connectionSuccess` or `connectionFailed`.
class CONNECTION_EXPORT KelnetConnection : public IConnection
{
    Q_OBJECT
public:
    static constexpr int PlainHeaderId = 0;
    static constexpr int RequestHeaderId = 1;
    static constexpr int RequestValidityMs = 2000;
    static constexpr int TrackerPeriodMs = 10;

    KelnetConnection(uchar local, const QList<uchar>& remotes, QObject* parent = nullptr);
    ~KelnetConnection() override;

    KelnetEndpoint* endpoint() const { return m_endpoint; }
    uchar localEndpoint() const { return m_local; }
    const QList<uchar>& remoteEndpoints() const { return m_remotes; }

    kelserviceqt::ProtocolCheck* protocolCheck() const { return m_protocolCheck; }
    kelserviceqt::IdentificationClient* identificationClient() const { return m_identificationClient; }
    kelserviceqt::LogbookClient* logbookClient() const { return m_logbookClient; }

    IHandshaker* handshaker() const override;
    /// Replaces the handshaker (null clears it); its outcome signals then
    /// drive `connectionSuccess` and `connectionFailed`.
    void setHandshaker(IHandshaker* handshaker);

public Q_SLOTS:
    void bytesReceived(const QByteArray& bytes);

Q_SIGNALS:
    void sendBytes(const QByteArray& bytes);

private:
    uchar m_local;
    QList<uchar> m_remotes;
    KelnetEndpoint* m_endpoint;
    kelnetqt::RequestTracker* m_tracker;
    kelnetqt::Link* m_link;
    kelnetqt::Router* m_router;
    kelserviceqt::ProtocolCheck* m_protocolCheck;
    kelserviceqt::IdentificationClient* m_identificationClient;
    kelserviceqt::LogbookClient* m_logbookClient;
    QPointer<IHandshaker> m_handshaker;
};

} // namespace korv
