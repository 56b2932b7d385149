/*
 * Keeps one process per user as holder of a lock file and lets later starts pass it a file path
 * over a local socket. The holder calls start and, only once it got First, listen, which removes a
 * socket already at the path. onConnection then gives peers of the same user to read, which checks
 * the path, answers and emits. A later start calls handOver, which blocks on the other end of that
 * exchange. Both ends take the answer bytes and size limits from here.
 */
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

#include <climits>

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
constexpr char Refused = 'n';
// A reason names the path, and says why in a sentence or two.
constexpr qsizetype MaxRefusalBytes = SingleProgram::MaxPathBytes + 4096;

// The application's two names must be set before a path is asked for: a start with other names
// would look for another lock.
QString baseName()
{
    return QCoreApplication::organizationName() + QLatin1Char('-') + QCoreApplication::applicationName();
}

/// Whether the peer of the connected socket runs as this program's user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    // The kernel fills in the peer's user, so the peer does not state it itself; a failed query
    // counts as another user.
    struct ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

} // namespace

SingleProgram::SingleProgram(QObject* parent) : QObject(parent), m_folder(folder()) {}

SingleProgram::~SingleProgram()
{
    // Runs before the members are destroyed, so the socket goes while the lock is still held; a
    // start that takes the lock next cannot lose its own new socket to this clean-up.
    stopListening();
}

QString SingleProgram::folder()
{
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
    // Read before the reset, which destroys the object that holds the error.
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
    // lstat looks at the entry itself, so a link to a socket counts as no socket and stays where
    // it is.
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
    // Tested again each round: read emits signals, and a slot that calls stopListening deletes the
    // server.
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
        // Counted from the connection and not restarted by bytes that arrive; with the socket as
        // context, the timer does nothing once the socket is deleted.
        QTimer::singleShot(IdleConnectionMs, socket, [socket] { socket->abort(); });
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // looked at here.
        read(socket);
    }
}

void SingleProgram::read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 length = 0;
    // Peeked, not read: until the whole message is there, each call must find the length still in
    // front. A path of 6 bytes needs 10 available; with 7 the call returns and the next readyRead
    // starts over.
    socket->peek(reinterpret_cast<char*>(&length), sizeof(length));
    length = qFromBigEndian(length);
    if (length == 0 || length > quint32(MaxPathBytes)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(length) + length))
        return;
    socket->skip(sizeof(length));
    const QByteArray bytes = socket->read(length);
    const QString path = QFile::decodeName(bytes);
    if (!QDir::isAbsolutePath(path)) {
        socket->abort();
        return;
    }
    qCInfo(lcDesk) << "Flight file handed over by a later start:" << path;
    // Encoding the decoded path again shows whether it kept its bytes: replacement characters
    // encode differently, and the check then gets false.
    const QString refusal = m_check ? m_check(path, QFile::encodeName(path) == bytes) : QString();
    if (refusal.isEmpty()) {
        socket->write(&Taken, 1);
    } else {
        // Cut to the limit handOver accepts, as it drops a reason with a greater length.
        const QByteArray text = refusal.toUtf8().left(MaxRefusalBytes);
        QByteArray answer(1 + sizeof(quint32), Qt::Uninitialized);
        answer[0] = Refused;
        qToBigEndian(quint32(text.size()), answer.data() + 1);
        socket->write(answer + text);
    }
    // Sent before the signals go out, so the waiting start need not sit through what their slots
    // do.
    socket->flush();
    socket->disconnectFromServer();
    // A slot may stop listening, which deletes the sockets along with their server, so the socket
    // is not used from here on.
    if (refusal.isEmpty())
        emit fileHandedOver(path);
    else
        emit fileRefused(path, refusal);
}

SingleProgram::HandOver SingleProgram::handOver(const QByteArray& given, int timeoutMs) const
{
    HandOver result;
    // Made absolute byte for byte: the running program reads the bytes
    // the system gave, whatever their encoding.
    QByteArray path = given;
    if (!path.startsWith('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof(here)))
            return result;
        path = QByteArray(here) + '/' + path;
    }
    if (given.isEmpty() || path.size() > MaxPathBytes)
        return result;
    // One deadline covers connecting, sending and both parts of the answer, so the waits share
    // timeoutMs instead of each getting it anew.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return result;
    QByteArray message(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(path.size()), message.data());
    message += path;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return result;
    }
    // The answer: "y", or "n" and the reason after its length.
    const auto await = [&](qint64 bytes) {
        // Bytes already buffered count first, so an answer can still be read after the other end
        // has closed.
        while (socket.bytesAvailable() < bytes) {
            if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return true;
    };
    if (!await(1))
        return result;
    char answer = 0;
    socket.read(&answer, 1);
    if (answer == Taken) {
        result.taken = true;
        return result;
    }
    quint32 length = 0;
    if (answer != Refused || !await(sizeof(length)))
        return result;
    socket.read(reinterpret_cast<char*>(&length), sizeof(length));
    length = qFromBigEndian(length);
    if (length == 0 || length > quint32(MaxRefusalBytes) || !await(length))
        return result;
    result.refusal = QString::fromUtf8(socket.read(length));
    return result;
}

} // namespace lumerisdesk
