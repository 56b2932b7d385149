#pragma once

#include <QCoreApplication>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace lumerisdesk {

/// One program per user account: two programs on one library would each
/// save their own edits of the same flights over the other's.
///
/// The program holds a lock file, "Korvane-Lumeris.lock", for as long as it
/// runs, in its own data folder (`QStandardPaths::AppLocalDataLocation`),
/// beside the library and the stores it guards, which is made private
/// (0700) first. Every start of the user's finds it there, whatever its
/// environment (a start with XDG_RUNTIME_DIR and one without, from `su`,
/// cron or an ssh session, look at the same lock).
///
/// - `start` takes the lock. A lock left by a program that was killed (its
///   process is gone) is taken over; one whose program runs is not, and the
///   start answers `AlreadyRunning`. The lock's place is looked at first:
///   anything there but a regular file (a named pipe, a link, a folder)
///   answers `Unchecked`, with the reason, as does a lock that cannot be
///   made; it is never opened.
/// - The program that holds the lock listens (`listen`) on a local socket
///   beside it, "Korvane-Lumeris.socket", for the flight files later starts
///   were given (`handOver`). Only a peer of the same user is heard; a
///   message is a path as the system gives it, bytes, at most `MaxPathBytes`
///   of them, after their length (4 bytes, big endian). The running program
///   looks at the path first (the check it was given, `setHandOverCheck`)
///   and then answers: one byte, "y", when it takes the file, which
///   `fileHandedOver` then emits (an absolute path); or "n", then the length
///   (4 bytes, big endian) and the UTF-8 text of the reason it refuses the
///   file, which `fileRefused` emits with the path. A socket that a killed
///   program left is replaced; anything else at its place is left as it is,
///   and nothing is heard. Where the socket's path is too long for the
///   system (a data folder deep in a long home path), the program runs
///   without it: later starts still find the lock and end, saying that the
///   file could not be handed over.
///
/// Nothing here opens the program's settings, log, library or stores: a
/// start that finds the program running reads the lock and talks to the
/// socket, and touches nothing else of the running program's.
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

    /// What the running program answers a file handed to it: an empty text
    /// when it takes the file, else why it does not. Called with the path
    /// as Qt reads it and whether those bytes name a file of the system
    /// (bytes that are not UTF-8 text are read as replacement characters).
    using HandOverCheck = std::function<QString(const QString& path, bool named)>;
    /// In the program that holds the lock: the check of each file handed
    /// over, made before it answers. Without one, every file is taken.
    void setHandOverCheck(HandOverCheck check) { m_check = std::move(check); }

    /// What became of a file handed over.
    struct HandOver
    {
        /// The running program took the file.
        bool taken = false;
        /// Why it refused the file; empty when it took it, or did not answer.
        QString refusal;
    };
    /// In a later start: hands the file, `path` as the system gives it
    /// (absolute, or relative to the current folder), to the running
    /// program; answers what it said within `timeoutMs`.
    HandOver handOver(const QByteArray& path, int timeoutMs = HandOverWaitMs) const;

signals:
    void fileHandedOver(const QString& path);
    void fileRefused(const QString& path, const QString& reason);

private:
    void onConnection();
    void read(QLocalSocket* socket);

    QString m_folder;
    HandOverCheck m_check;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};

} // namespace lumerisdesk
