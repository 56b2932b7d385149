/*
 * Uploads a firmware package over HTTP and follows the flashing over a WebSocket to the same
 * target. send opens the socket and posts the file; when the reply ends without error, the
 * socket's messages supply the progress and the result. The shared state tells the phases apart: a
 * set m_reply means uploading, while m_running without a reply means flashing. Once started, an
 * update ends through endUpdate, after a SUCCESS status, a failed upload or a socket that is
 * closed during flashing.
 */
#include <firmwareupdater/FirmwareUpdater.h>

#include "FirmwareUpdaterLogging_p.h"

#include <coretools/RegularFile.h>
#include <updater/UpdateManager.h>

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace korv {

const QByteArray FirmwareUpdater::s_boundary = QByteArrayLiteral("a1246c881f0649ee4ea869309448c157");

namespace {

/// A value sent as a decimal text; anything else reads as 0.
int numberOf(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // "42" gives 42, while the JSON number 42, a missing key and the text "4x" all give 0.
    if (!value.isString())
        return 0;
    bool ok = false;
    const int number = value.toString().toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

FirmwareUpdater::FirmwareUpdater(IUpdateManager* updateManager, QNetworkAccessManager* network, QObject* parent)
    : IFirmwareUpdater(updateManager, parent)
    , m_network(network)
    , m_webSocket(new QWebSocket(QString(), QWebSocketProtocol::Version13, this))
{
    connect(m_webSocket, &QWebSocket::connected, this, [] { qCDebug(lcFirmwareUpdater) << "Websocket connected"; });
    connect(m_webSocket, &QWebSocket::disconnected, this,
            [this] { qCDebug(lcFirmwareUpdater) << "Websocket disconnected:" << m_webSocket->errorString(); });
    connect(m_webSocket, &QWebSocket::textMessageReceived, this, &FirmwareUpdater::onTextMessageReceived);
    connect(m_webSocket, &QWebSocket::stateChanged, this, &FirmwareUpdater::onSocketStateChanged);
}

FirmwareUpdater::~FirmwareUpdater() = default;

bool FirmwareUpdater::send(const QString& filePath)
{
    // The reply is set from the post until onRequestFinished, so a second send during an upload is
    // refused before it touches the socket.
    if (m_reply)
        return false;

    const QString address = targetAddress().toString();
    const QString port = QString::number(targetPort());
    // Opened ahead of the upload so that status messages can arrive as soon as flashing begins;
    // open returns without waiting for the connection.
    m_webSocket->open(QUrl(QStringLiteral("ws://%1:%2/ws").arg(address, port)));

    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(filePath).fileName()));

    // The user named the file: it is read only as a regular file, and
    // opening it never waits (a pipe there would hold the window).
    auto* file = new QFile(this);
    QString refusal;
    if (!RegularFile::open(*file, QFileInfo(filePath).absoluteFilePath(), UpdateManager::MaxModuleBytes, &refusal)) {
        qWarning().noquote() << "ERR: Could not open file for reading" << filePath << "-" << refusal;
        delete file;
        // The socket was opened before the file was checked, so it has to be closed again. This
        // attempt has emitted no started, and the return value reports the refusal.
        m_webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        return false;
    }
    // onUploadProgress needs the bare file size to take the multipart framing out of its figures.
    m_packageSize = file->size();
    part.setBodyDevice(file);
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(s_boundary);
    multiPart->append(part);

    QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2/upload").arg(address, port)));
    m_reply = m_network->post(request, multiPart);
    // Builds one chain of ownership: updater, reply, multipart, file. The body is read while the
    // upload runs, so it must live as long as the reply, and deleting the reply frees all of it.
    m_reply->setParent(this);
    multiPart->setParent(m_reply);
    file->setParent(multiPart);
    connect(m_reply, &QNetworkReply::finished, this, &FirmwareUpdater::onRequestFinished);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &FirmwareUpdater::onUploadProgress);

    // Set before the signal, so that a slot on started already sees isRunning as true.
    m_running = true;
    emit started();
    return true;
}

bool FirmwareUpdater::cancel() const
{
    if (!m_reply)
        return false;
    // Aborting makes the reply finish with an error, so finished(false) comes through
    // onRequestFinished. Once flashing has begun there is no reply, and cancel returns false.
    m_reply->abort();
    return true;
}

bool FirmwareUpdater::isRunning() const
{
    return m_running;
}

void FirmwareUpdater::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // The request's body is the package inside its multipart framing: the
    // framing is left out, so the total is the package's size.
    if (bytesTotal > 0 && bytesTotal >= m_packageSize) {
        // With a package of 1000 bytes and a body of 1200, the framing is 200: 150 bytes sent show
        // as 0, 700 as 500 and 1200 as 1000.
        const qint64 framing = bytesTotal - m_packageSize;
        bytesSent = qBound<qint64>(0, bytesSent - framing, m_packageSize);
        bytesTotal = m_packageSize;
    }
    // Qt gives a total of -1 when the size is unknown; the lower bound of 0 keeps a negative value
    // from turning into a huge unsigned one.
    emit progress(0, 1, tr("Uploading..."), qulonglong(qMax<qint64>(0, bytesSent)),
                  qulonglong(qMax<qint64>(0, bytesTotal)));
}

void FirmwareUpdater::onRequestFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // A reply that is no longer the current one must not end the update.
    if (!reply || reply != m_reply)
        return;
    // Cleared first, because failIfFlashingWithoutSocket takes a set reply to mean that the upload
    // is still running.
    m_reply = nullptr;
    // Deleted later, not here, since this slot runs inside a signal of that same reply.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcFirmwareUpdater) << "ERR:" << reply->errorString();
        endUpdate(false);
        return;
    }
    // Flashing: the drone's status decides, as long as it can still reach us.
    failIfFlashingWithoutSocket();
}

void FirmwareUpdater::onTextMessageReceived(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Corrupted JSON:" << text << error.errorString();
        return;
    }
    // JSON that is valid but not an object gives an empty object here, so its type matches no
    // branch and the message is ignored.
    const QJsonObject object = document.object();
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("status")) {
        if (object.value(QStringLiteral("status")).toString() == QLatin1String("SUCCESS"))
            endUpdate(true);
    } else if (type == QLatin1String("message")) {
        emit message(object.value(QStringLiteral("text")).toString());
    } else if (type == QLatin1String("step")) {
        const int number = numberOf(object, QStringLiteral("number"));
        const int step = numberOf(object, QStringLiteral("step"));
        const int percent = numberOf(object, QStringLiteral("percent"));
        // Step 0 is the upload, so flashing steps are shifted by one: step "2", number "5" and
        // percent "40" become progress(3, 6, ..., 40, 100).
        emit progress(step + 1, number + 1, tr("Flashing: %1").arg(object.value(QStringLiteral("name")).toString()),
                      qulonglong(qMax(0, percent)), 100);
    }
}

void FirmwareUpdater::onSocketStateChanged(QAbstractSocket::SocketState state)
{
    // A socket lost during the upload does not fail the update yet; the same check runs again when
    // the reply finishes.
    if (state == QAbstractSocket::UnconnectedState)
        failIfFlashingWithoutSocket();
}

void FirmwareUpdater::failIfFlashingWithoutSocket()
{
    // Both orders of events lead here: the socket closes while flashing, or it was already closed
    // when the upload finished. In either case no SUCCESS can arrive any more.
    if (m_running && !m_reply && m_webSocket->state() == QAbstractSocket::UnconnectedState) {
        qCDebug(lcFirmwareUpdater) << "ERR: the drone's status channel is closed while flashing";
        endUpdate(false);
    }
}

void FirmwareUpdater::endUpdate(bool success)
{
    // Cleared before the close, because closing can bring the socket to the unconnected state and
    // so call failIfFlashingWithoutSocket, which would otherwise emit a second finished.
    m_running = false;
    m_webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    emit finished(success);
}

} // namespace korv
