#pragma once

#include <QCoreApplication>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace lumerisdesk {

/// One program per user account: two programs on one library would each
/// save their own edits of the same flights over the other's.
///
/// The program holds a lock file, "Korvane-Lumeris.lock", for as long as it
/// runs, in its user's runtime folder (`QStandardPaths::RuntimeLocation`,
/// that is $XDG_RUNTIME_DIR, which Qt makes or checks as the user's alone,
/// mode 0700). Where XDG_RUNTIME_DIR is unset, or Qt refuses it, the lock
/// is kept in the program's own data folder instead, which is made private
/// (0700) first: never in a folder that other users share.
///
/// - `start` takes the lock. A lock left by a program that was killed (its
///   process is gone) is taken over; one whose program runs is not, and the
///   start answers `AlreadyRunning`. The lock's place is looked at first:
///   anything there but a regular file (a named pipe, a link, a folder)
///   answers `Unchecked`, with the reason, as does a lock that cannot be
///   made; it is never opened.
/// - The program that holds the lock listens (`listen`) on a local socket
///   beside it, "Korvane-Lumeris.socket", for the flight files later starts
///   were given (`handOver`): each is emitted by `fileHandedOver`, an
///   absolute path. Only a peer of the same user is heard; a message is a
///   path of at most `MaxPathBytes` bytes, after its length (4 bytes, big
///   endian); the answer is one byte, "y", once the path is taken. A socket
///   that a killed program left is replaced; anything else at its place is
///   left as it is, and nothing is heard.
///
/// Nothing here opens the program's settings, log, library or stores: a
/// start that finds the program running touches nothing of the running
/// program's but the socket.
class SingleProgram : public QObject
{
    Q_OBJECT

public:
    enum class Start
    {
        /// This program holds the lock: it is the one that runs.
        First,
        /// Another program of this user holds the lock.
        AlreadyRunning,
        /// The lock could not be taken or read: `error` says why.
        Unchecked,
    };

    static constexpr qsizetype MaxPathBytes = 64 * 1024;
    /// How long a later start waits for the running program to take its
    /// file: a program whose window is busy drawing on a loaded machine
    /// answers late.
    static constexpr int HandOverWaitMs = 20000;

    explicit SingleProgram(QObject* parent = nullptr);
    ~SingleProgram() override;

    /// The folder of the lock and the socket (made if missing).
    static QString folder();
    QString lockPath() const;
    QString socketPath() const;

    Start start();
    QString error() const { return m_error; }

    /// In the program that holds the lock: listens beside it. False, with
    /// the reason logged, when it cannot.
    bool listen();
    /// Stops listening; files handed over later are refused.
    void stopListening();

    /// In a later start: hands the file to the running program; answers
    /// whether it took it, within `timeoutMs`.
    bool handOver(const QString& file, int timeoutMs = HandOverWaitMs) const;

signals:
    void fileHandedOver(const QString& path);

private:
    void onConnection();
    void read(QLocalSocket* socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};

} // namespace lumerisdesk
