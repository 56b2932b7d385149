/*
 * Wires one drone connection together: bytes given to bytesReceived enter the link, the router
 * joins the link to the endpoint's dispatcher, and what the link emits leaves through sendBytes.
 * The constructor sets up routes, header templates and request tracking before it builds the
 * service clients that are handed the header ids. A handshaker supplied later has its outcome
 * signals forwarded as the connection's own.
 */
#include "KelnetConnection.h"

#include <identityclient/IdentificationClient.h>
#include <kelnetqt/HeaderGenerator.h>
#include <kelnetqt/Link.h>
#include <kelnetqt/RequestTracker.h>
#include <kelnetqt/Router.h>
#include <kelnetqt/Tracking.h>
#include <logbookfetch/LogbookClient.h>
#include <wirecheck/ProtocolCheck.h>

namespace korv {

KelnetConnection::KelnetConnection(uchar local, const QList<uchar>& remotes, QObject* parent)
    : IConnection(parent),
      m_local(local),
      m_remotes(remotes),
      m_endpoint(new KelnetEndpoint(this)),
      m_tracker(new kelnetqt::RequestTracker(this)),
      m_link(new kelnetqt::Link(this)),
      m_router(new kelnetqt::Router(this))
{
    kelnetqt::GlobalDispatcher* dispatcher = m_endpoint->dispatcher();
    m_router->addInterface(quint8(local), dispatcher);
    m_router->addInterface(QList<quint8>(remotes.begin(), remotes.end()), m_link);
    m_router->setDefaultInterface(dispatcher);
    dispatcher->setTracker(m_tracker);
    m_tracker->start(TrackerPeriodMs);

    // first() must not be called on an empty list, so without remotes the templates get no
    // destination. With remotes 5 and 6, both templates address 5 alone.
    const QList<quint8> logger = remotes.isEmpty() ? QList<quint8>() : QList<quint8>{remotes.first()};
    kelnetqt::HeaderGenerator* headers = dispatcher->headerGenerator();
    for (int id : {PlainHeaderId, RequestHeaderId}) {
        kelnetqt::Header& header = headers->editHeader(id);
        header.setSequence(0, true);
        header.setTimestamp(kelnetqt::Timestamp(0), true);
        header.setDestinations(logger);
    }
    headers->editHeader(RequestHeaderId).setTracking(kelnetqt::Tracking(RequestValidityMs, true));

    connect(m_link, &kelnetqt::Link::sendBytes, this, &KelnetConnection::sendBytes);

    m_protocolCheck = new kelserviceqt::ProtocolCheck(dispatcher, RequestHeaderId, PlainHeaderId, local, this);
    m_identificationClient =
        new kelserviceqt::IdentificationClient(m_endpoint->identification(), RequestHeaderId, local, this);
    // The link marks every packet from the drone with the first remote, so
    // an answer without routing may come from any of them.
    m_identificationClient->setLinkEndpoints(QList<quint8>(remotes.begin(), remotes.end()));
    m_logbookClient = new kelserviceqt::LogbookClient(m_endpoint->logbook(), RequestHeaderId, this);
}

KelnetConnection::~KelnetConnection()
{
    // The clients talk through the families; they go first.
    delete m_logbookClient;
    // Left to ~QObject, the endpoint, an earlier child, could be destroyed while the clients still
    // exist.
    delete m_identificationClient;
    delete m_protocolCheck;
}

IHandshaker* KelnetConnection::handshaker() const
{
    // Reads null once the handshaker, which is not owned, has been destroyed elsewhere.
    return m_handshaker;
}

void KelnetConnection::setHandshaker(IHandshaker* handshaker)
{
    // Cuts the former handshaker off, so its late outcome is not reported here; setting the same
    // one again does not double the signals either.
    if (m_handshaker)
        disconnect(m_handshaker, nullptr, this, nullptr);
    m_handshaker = handshaker;
    if (!handshaker)
        return;
    connect(handshaker, &IHandshaker::handshakeSuccess, this, &IConnection::connectionSuccess);
    connect(handshaker, &IHandshaker::handshakeFailed, this, &IConnection::connectionFailed);
}

void KelnetConnection::bytesReceived(const QByteArray& bytes)
{
    m_link->bytesReceived(bytes);
}

} // namespace korv
