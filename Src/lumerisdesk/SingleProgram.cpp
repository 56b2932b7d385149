#include "SingleProgram.h"

#include "Program.h"

#include <coretools/PrivateFiles.h>
#include <coretools/RegularFile.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumerisdesk {

namespace {

// A lock file holds a process id, a program name, a host name and a boot
// time: a few hundred bytes.
constexpr qint64 MaxLockBytes = 4096;
// A start that connects and then says nothing more is dropped.
constexpr int IdleConnectionMs = 10000;
constexpr char Taken = 'y';

QString baseName()
{
    return QCoreApplication::organizationName() + QLatin1Char('-') + QCoreApplication::applicationName();
}

/// Whether the peer of the connected socket runs as this program's user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

} // namespace

SingleProgram::SingleProgram(QObject* parent) : QObject(parent), m_folder(folder()) {}

SingleProgram::~SingleProgram()
{
    stopListening();
}

QString SingleProgram::folder()
{
    // Qt makes a runtime folder that is missing (0700) and refuses one that
    // is not its user's alone, falling back then on a folder of its own in
    // the shared temporary folder: that one is not taken.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        const QString located = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!located.isEmpty() && QDir::cleanPath(located) == QDir::cleanPath(runtime))
            return located;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    korv::PrivateFiles::secureFolder(data, false);
    return data;
}

QString SingleProgram::lockPath() const
{
    return QDir(m_folder).filePath(baseName() + QStringLiteral(".lock"));
}

QString SingleProgram::socketPath() const
{
    return QDir(m_folder).filePath(baseName() + QStringLiteral(".socket"));
}

SingleProgram::Start SingleProgram::start()
{
    m_error.clear();
    const QString path = lockPath();
    // QLockFile reads a lock it finds: a pipe there would hold it for good.
    QString why;
    if (!korv::RegularFile::checkOwn(path, MaxLockBytes, korv::RegularFile::Links::Refused, &why)) {
        m_error = why;
        return Start::Unchecked;
    }
    m_lock = std::make_unique<QLockFile>(path);
    if (m_lock->tryLock(0))
        return Start::First;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error == QLockFile::LockFailedError)
        return Start::AlreadyRunning;
    m_error = error == QLockFile::PermissionError
        ? QCoreApplication::translate("SingleProgram", "%1 cannot be made here").arg(path)
        : QCoreApplication::translate("SingleProgram", "%1 cannot be read or made").arg(path);
    return Start::Unchecked;
}

bool SingleProgram::listen()
{
    if (m_server)
        return true;
    const QString path = socketPath();
    const QByteArray native = QFile::encodeName(path);
    struct stat status{};
    if (::lstat(native.constData(), &status) == 0) {
        // Only a socket that a program killed before us left is replaced.
        if (!S_ISSOCK(status.st_mode) || !QLocalServer::removeServer(path)) {
            qCWarning(lcDesk).noquote() << "Flight files of later starts are not taken:" << path
                                        << "is there and is no socket";
            return false;
        }
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qCWarning(lcDesk).noquote() << "Flight files of later starts are not taken:" << server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleProgram::onConnection);
    return true;
}

void SingleProgram::stopListening()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void SingleProgram::onConnection()
{
    while (m_server) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        if (!peerIsThisUser(*socket)) {
            qCWarning(lcDesk) << "A connection of another user to the program's socket was refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(IdleConnectionMs, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void SingleProgram::read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 length = 0;
    socket->peek(reinterpret_cast<char*>(&length), sizeof(length));
    length = qFromBigEndian(length);
    if (length == 0 || length > quint32(MaxPathBytes)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(length) + length))
        return;
    socket->skip(sizeof(length));
    const QString path = QFile::decodeName(socket->read(length));
    if (!QDir::isAbsolutePath(path)) {
        socket->abort();
        return;
    }
    socket->write(&Taken, 1);
    socket->flush();
    socket->disconnectFromServer();
    qCInfo(lcDesk).noquote() << "Flight file handed over by a later start:" << path;
    emit fileHandedOver(path);
}

bool SingleProgram::handOver(const QString& file, int timeoutMs) const
{
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    if (path.isEmpty() || path.size() > MaxPathBytes)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    QByteArray message(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(path.size()), message.data());
    message += path;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == Taken;
}

} // namespace lumerisdesk
