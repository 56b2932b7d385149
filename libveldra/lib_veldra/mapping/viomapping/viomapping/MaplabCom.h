#pragma once

#include <viomapping/MaplabComMsg.h>
#include <viomapping/viomapping_export.h>

#include <QObject>
#include <QString>
#include <QVersionNumber>
#include <QWebSocket>

#include <atomic>

namespace korv {

/// Why `MaplabCom::communicationError` was emitted. Only these two values are used.
enum MaplabComError : int {
    VersionError = 1, ///< a message of another protocol version
    ParsingError = 3, ///< a message that could not be read
};

/// The WebSocket client of the mapping back end ("ws://host:port", empty
/// origin, protocol version 13).
///
/// - `connectToDocker` may be called from any thread: it keeps host and port
///   and asks the client's thread to connect. A failed attempt is retried
///   2000 ms later, up to `s_nbConnectionTries` times; after that
///   `disconnected` is emitted.
/// - On every connection the client sends GetVersions; the first SendVersions
///   answer emits `hanshakeComplete` (once in the client's life).
/// - Each received text goes to `maplabComMsg()`; a message of another
///   protocol version emits `communicationError` (1), one that cannot be read
///   `communicationError` (3). The connection stays open.
/// - `sendMessage` and the destructor run on the client's thread. Destroying
///   a connected client emits `disconnected`, then closes with code 1000.
class VIOMAPPING_EXPORT MaplabCom : public QObject
{
    Q_OBJECT
public:
    /// Retries after a failed attempt.
    static const unsigned int s_nbConnectionTries;
    /// Wait before a retry, in milliseconds.
    static const int s_retryDelayMs;

    explicit MaplabCom(bool verbose, QObject* parent = nullptr);
    ~MaplabCom() override;

    void connectToDocker(const QString& host, ushort port);
    void sendMessage(QString text);
    bool isConnected() const;
    MaplabComMsg* maplabComMsg() const;

    /// Tests only: the wait before a retry (0 restores `s_retryDelayMs`).
    static void setRetryDelayForTesting(int milliseconds);

signals:
    void connected();
    void disconnected();
    void communicationError(korv::MaplabComError error, const QString& message);
    void hanshakeComplete(const QString& backendRuntime);
    void askingToConnect();
    void askingToDisconnect();

private slots:
    void onAskingToConnect();
    void onAskingToDisconnect();
    void onConnected();
    void onDisconnected();
    void onMessageReceived(QString message);
    void parsingError(const QString& message);
    void versionError(const QVersionNumber& serverVersion, const QVersionNumber& clientVersion);
    void versionReceived(const QVersionNumber& protocolVersion, const QVersionNumber& maplabVersion,
                         const QString& backendRuntime);

private:
    void handshake();

    bool m_verbose;
    QWebSocket m_socket;
    MaplabComMsg* m_msg;
    bool m_connecting = false;
    quint32 m_failedAttempts = 0;
    std::atomic<bool> m_connected{false};
    bool m_handshakeDone = false;
    QString m_host;
    ushort m_port = 0;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::MaplabComError)
