#pragma once

#include <firmwareupdater/IFirmwareUpdater.h>
#include <firmwareupdater/firmwareupdater_export.h>

#include <QWebSocket>

class QNetworkAccessManager;
class QNetworkReply;

namespace korv {

/// Updates a drone through its firmware web service: the package goes up in
/// one multipart POST to "http://A:P/upload" (streamed from the file), and
/// the drone reports the flashing that follows on the WebSocket "ws://A:P/ws",
/// which is opened before the POST.
///
/// States: idle; uploading (a request runs, `send` is refused); flashing (the
/// upload succeeded, the drone's messages drive the end). The update ends
/// with `finished(true)` on the drone's status "SUCCESS", and with
/// `finished(false)` when the upload fails or is cancelled, or when the
/// WebSocket is closed while flashing (or already was when the upload
/// succeeded): no status can arrive any more then.
///
/// WebSocket messages are JSON objects selected by "type": "status"
/// ("status"), "message" ("text"), "step" ("number", "step", "name",
/// "percent"; numbers as decimal texts, anything else reads as 0).
class FIRMWAREUPDATER_EXPORT FirmwareUpdater : public IFirmwareUpdater
{
    Q_OBJECT

public:
    /// The boundary of the upload's multipart body.
    static const QByteArray s_boundary;

    /// The network access manager is shared, not owned.
    FirmwareUpdater(IUpdateManager* updateManager, QNetworkAccessManager* network, QObject* parent = nullptr);
    ~FirmwareUpdater() override;

    bool send(const QString& filePath) override;
    bool cancel() const override;
    bool isRunning() const override;

private:
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onRequestFinished();
    void onTextMessageReceived(const QString& text);
    void onSocketStateChanged(QAbstractSocket::SocketState state);
    /// Closes the WebSocket, clears the running flag and emits `finished`.
    void endUpdate(bool success);
    /// Ends a flashing phase that can no longer hear from the drone.
    void failIfFlashingWithoutSocket();

    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QWebSocket* m_webSocket = nullptr;
    bool m_running = false;
    qint64 m_packageSize = 0;
};

} // namespace korv
