#pragma once

#include <viomappingfakes/viomappingfakes_export.h>

#include <viomappingfakes/TestMaplabComServerMsg.h>

#include <QList>
#include <QObject>

class QWebSocket;
class QWebSocketServer;

namespace korv {

/// A fake mapping back end: a WebSocket server (non-secure) that answers
/// every text message, whatever it says, with one SendVersions message of
/// the versions it was given. Enough for the engine's client to connect and
/// agree versions (protocol 1.0.0), and to see it refuse any other version.
///
/// Unlike the real back end it listens on loopback only (127.0.0.1), at the
/// given port; when the port cannot be bound it stays silent (no
/// "Test server listening on port" line, no client ever accepted). Clients
/// are removed and deleted later when they disconnect; the rest go with the
/// server, which is destroyed before the rest of the object.
class VIOMAPPINGFAKES_EXPORT TestWebSocketsServer : public QObject
{
    Q_OBJECT

public:
    TestWebSocketsServer(ushort port, const QVersionNumber& protocolVersion, const QVersionNumber& engineVersion,
                         QObject* parent = nullptr);
    ~TestWebSocketsServer() override;

    /// The port listened on; 0 when not listening.
    ushort serverPort() const;

signals:
    void closed();

protected slots:
    void newConnection();
    void processTextMessage(QString message, QWebSocket* pClient) const;
    void socketDisconnected(QWebSocket* pClient);

private:
    QWebSocketServer* m_server;
    QList<QWebSocket*> m_clients;
    TestMaplabComServerMsg m_message;
};

} // namespace korv
