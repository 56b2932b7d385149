/*
 * Keeps a websocket connection to the mapping container and passes its messages on.
 * connectToDocker stores the address and emits askingToConnect, whose slot opens the socket; a
 * failed attempt comes back through onDisconnected, which schedules a retry. Once connected, the
 * client asks for the server's versions, and incoming texts go to m_msg, whose signals lead to
 * communicationError or hanshakeComplete. m_connecting and m_failedAttempts carry the state of an
 * attempt between these slots.
 */
#include "viomapping/MaplabCom.h"

#include "viomapping/Logging_p.h"

#include <QHostAddress>
#include <QTimer>

namespace korv {

const unsigned int MaplabCom::s_nbConnectionTries = 10;
const int MaplabCom::s_retryDelayMs = 2000;

namespace {
// Shared by all instances and atomic, so another thread may set it while a retry reads it; zero or
// less selects s_retryDelayMs.
std::atomic<int> s_retryDelayOverride{0};

// The constant exists to run the registration during static initialisation, so that queued
// connections can carry the error type.
const int s_maplabComRegistered = [] {
    qRegisterMetaType<MaplabComError>("korv::MaplabComError");
    return 0;
}();
} // namespace

void MaplabCom::setRetryDelayForTesting(int milliseconds)
{
    s_retryDelayOverride = milliseconds;
}

MaplabCom::MaplabCom(bool verbose, QObject* parent)
    : QObject(parent)
    , m_verbose(verbose)
    , m_socket(QString(), QWebSocketProtocol::Version13)
    , m_msg(new MaplabComMsg(verbose, this))
{
    // As a child, the socket follows this object through moveToThread. Being a member, it is
    // destroyed before the QObject base deletes its children, so it is not deleted twice.
    m_socket.setParent(this);
    connect(&m_socket, &QWebSocket::connected, this, &MaplabCom::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &MaplabCom::onDisconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &MaplabCom::onMessageReceived);
    connect(m_msg, &MaplabComMsg::parsingError, this, &MaplabCom::parsingError);
    connect(m_msg, &MaplabComMsg::versionError, this, &MaplabCom::versionError);
    connect(m_msg, &MaplabComMsg::versionReceived, this, &MaplabCom::versionReceived);
    connect(this, &MaplabCom::askingToConnect, this, &MaplabCom::onAskingToConnect);
    connect(this, &MaplabCom::askingToDisconnect, this, &MaplabCom::onAskingToDisconnect);
}

MaplabCom::~MaplabCom()
{
    // Cut first, so that closing the socket cannot call slots of an object being destroyed.
    // onDisconnected therefore does not run, and the end of an open connection is announced here
    // by hand.
    disconnect(&m_socket, nullptr, this, nullptr);
    disconnect(m_msg, nullptr, this, nullptr);
    disconnect(this, &MaplabCom::askingToConnect, this, &MaplabCom::onAskingToConnect);
    disconnect(this, &MaplabCom::askingToDisconnect, this, &MaplabCom::onAskingToDisconnect);
    if (m_connected)
        emit disconnected();
    m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Let the closing frame leave before the socket goes.
    m_socket.flush();
}

void MaplabCom::connectToDocker(const QString& host, ushort port)
{
    m_host = host;
    m_port = port;
    // Emitting a signal instead of opening directly lets a caller in another thread have the
    // socket opened in this object's thread.
    emit askingToConnect();
}

void MaplabCom::sendMessage(QString text)
{
    if (m_verbose)
        qCDebug(vioMappingDockerLog).noquote() << "Sending message to server:" << text;
    m_socket.sendTextMessage(text);
}

bool MaplabCom::isConnected() const
{
    return m_connected;
}

MaplabComMsg* MaplabCom::maplabComMsg() const
{
    return m_msg;
}

void MaplabCom::handshake()
{
    sendMessage(MaplabComMsg::getServerVersionsMsg());
}

void MaplabCom::onAskingToConnect()
{
    const QString url = QStringLiteral("ws://%1:%2").arg(m_host).arg(m_port);
    if (m_verbose)
        qCDebug(vioMappingDockerLog).noquote() << "Websockets server trying to connect at " + url;
    m_socket.open(QUrl(url));
    m_connecting = true;
}

void MaplabCom::onAskingToDisconnect()
{
    qCDebug(vioMappingDockerLog) << "WebSocket client disconnected.";
    m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void MaplabCom::onConnected()
{
    m_connected = true;
    m_connecting = false;
    m_failedAttempts = 0;
    emit connected();
    if (m_verbose)
        qCDebug(vioMappingDockerLog).noquote()
            << "Mapping container listening at: " + m_socket.peerAddress().toString();
    // connected has gone out before the version request; listeners that need the backend runtime
    // have to wait for hanshakeComplete.
    handshake();
}

void MaplabCom::onDisconnected()
{
    m_connected = false;
    // Tells a failed attempt from the loss of an established connection, since both end in this
    // slot.
    if (m_connecting) {
        ++m_failedAttempts;
        // Counting from zero, failures 1 to 10 each start a retry without emitting disconnected,
        // and the eleventh gives up.
        if (m_failedAttempts <= s_nbConnectionTries) {
            if (m_verbose) {
                qCDebug(vioMappingDockerLog).noquote()
                    << QStringLiteral("Websocket connection %1/%2 to mapping container failed")
                           .arg(m_failedAttempts)
                           .arg(s_nbConnectionTries);
                qCDebug(vioMappingDockerLog) << "Retrying in 2s";
            }
            const int override = s_retryDelayOverride;
            // Passing this as the timer's context drops a pending retry if the object is
            // destroyed.
            QTimer::singleShot(override > 0 ? override : s_retryDelayMs, Qt::CoarseTimer, this,
                               [this] { emit askingToConnect(); });
            return;
        }
        m_connecting = false;
        if (m_verbose)
            qCDebug(vioMappingDockerLog) << "Websocket connection to mapping container failed";
    } else if (m_verbose) {
        qCDebug(vioMappingDockerLog) << "Websocket disconnected from mapping container";
    }
    emit disconnected();
}

void MaplabCom::onMessageReceived(QString message)
{
    if (m_verbose)
        qCDebug(vioMappingDockerLog).noquote() << "Received message from server:" << message;
    if (!m_msg->parseIncomingMessage(message))
        qCWarning(vioMappingDockerLog) << "Error while parsing incoming server message.";
}

void MaplabCom::parsingError(const QString& message)
{
    emit communicationError(ParsingError, message);
}

void MaplabCom::versionError(const QVersionNumber& serverVersion, const QVersionNumber& clientVersion)
{
    emit communicationError(VersionError,
                            QStringLiteral("Server communication protol: %1.\nClient communication protocol verison: %2.")
                                .arg(serverVersion.toString(), clientVersion.toString()));
}

void MaplabCom::versionReceived(const QVersionNumber&, const QVersionNumber&, const QString& backendRuntime)
{
    // Further version replies are ignored, so listeners do not get hanshakeComplete a second time.
    if (m_handshakeDone)
        return;
    m_handshakeDone = true;
    emit hanshakeComplete(backendRuntime);
}

} // namespace korv
