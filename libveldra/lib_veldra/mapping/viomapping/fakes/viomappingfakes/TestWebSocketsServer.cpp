/*
 * Accepts WebSocket clients on the local host and answers their text messages with one prepared
 * reply. A new connection is wired, handed to the server as its child and listed; a disconnect
 * takes it off the list and deletes it. The list also tells `socketDisconnected` whether the
 * object is being torn down.
 */
#include "viomappingfakes/TestWebSocketsServer.h"

#include <QLoggingCategory>
#include <QWebSocket>
#include <QWebSocketServer>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcViomappingFakes, "viomappingfakes.default")
} // namespace

TestWebSocketsServer::TestWebSocketsServer(ushort port, const QVersionNumber& protocolVersion,
                                           const QVersionNumber& engineVersion, QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("Test Server"), QWebSocketServer::NonSecureMode, this))
    , m_message(protocolVersion, engineVersion)
{
    // Port 0 lets the system pick a free port, which `serverPort` then reports.
    if (m_server->listen(QHostAddress::LocalHost, port)) {
        qCDebug(lcViomappingFakes) << "Test server listening on port" << m_server->serverPort();
        connect(m_server, &QWebSocketServer::newConnection, this, &TestWebSocketsServer::newConnection);
        connect(m_server, &QWebSocketServer::closed, this, &TestWebSocketsServer::closed);
    }
}

TestWebSocketsServer::~TestWebSocketsServer()
{
    // The server and its client sockets go first, while the client list is
    // still alive: a socket that disconnects as it is destroyed reaches
    // `socketDisconnected`, which must then find nothing left to do.
    m_clients.clear();
    delete m_server;
}

ushort TestWebSocketsServer::serverPort() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}

void TestWebSocketsServer::newConnection()
{
    QWebSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    // The socket is the context of both connections, so they end with it and the captured pointer
    // is not used after its deletion.
    connect(
        socket, &QWebSocket::textMessageReceived, socket,
        [this, socket](const QString& message) { processTextMessage(message, socket); }, Qt::DirectConnection);
    connect(
        socket, &QWebSocket::disconnected, socket, [this, socket] { socketDisconnected(socket); },
        Qt::DirectConnection);
    // Ownership by the server is what lets the destructor remove the remaining sockets by deleting
    // `m_server` alone.
    socket->setParent(m_server);
    m_clients.append(socket);
}

void TestWebSocketsServer::processTextMessage(QString message, QWebSocket* pClient) const
{
    qCDebug(lcViomappingFakes) << "Message received on server:" << message;
    if (pClient)
        pClient->sendTextMessage(m_message.sendServerVersion());
}

void TestWebSocketsServer::socketDisconnected(QWebSocket* pClient)
{
    qCDebug(lcViomappingFakes) << "socketDisconnected:" << pClient;
    // An empty list means the destructor has begun and the socket is already being destroyed.
    // Otherwise deletion is deferred, since this runs inside the socket's own `disconnected`
    // signal.
    if (pClient && !m_clients.isEmpty()) {
        m_clients.removeAll(pClient);
        pClient->deleteLater();
    }
}

} // namespace korv
