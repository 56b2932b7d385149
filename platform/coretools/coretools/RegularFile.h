#pragma once

#include <coretools/coretools_export.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QFile;
class QSqlDatabase;

namespace korv {

/// Opening a file that something outside the program named: a flight file,
/// a library row, the user file, the command line.
///
/// Such a path may lead to anything: a named pipe (whose open or read waits
/// for a writer that never comes), a device that never ends (/dev/zero), a
/// folder, a dangling link, or a regular file far larger than its kind ever
/// is. Every reader of such a file opens it here, with the size cap of its
/// kind, so that none of these can keep it waiting or fill the memory:
///
/// - The path is looked at first (links followed, as opening does): what is
///   not a regular file is refused without being opened, so opening a device
///   has no effect on it.
/// - It is then opened without blocking (a pipe put in its place meanwhile
///   cannot hold the open), and the opened file itself is checked again: a
///   regular file of at most `maxSize` bytes. Only then is it handed over,
///   open for reading, in blocking mode.
/// - A refusal answers false with a message that names the file and says
///   why ("... is a named pipe, not a regular file", "... is larger than
///   1048576 bytes", or the system's text for an open that failed).
///
/// A file that grows after the check is read no further than the cap by
/// `read`; a reader that streams from `open` stops at its own end.
///
/// The program's own files (its settings, its databases), which it makes
/// when they are missing, are looked at with `checkOwn` before another
/// component (QSettings, SQLite) opens them; an SQLite database with the
/// files SQLite keeps beside it, with `checkOwnDatabase`.
class CORETOOLS_EXPORT RegularFile
{
    Q_DECLARE_TR_FUNCTIONS(korv::RegularFile)

public:
    /// Whether `checkOwn` takes a symbolic link to a regular file.
    enum class Links
    {
        Followed,
        Refused,
    };

    RegularFile() = delete;

    /// Opens the regular file at `path` for reading into `file` (which must
    /// not be open). On a refusal `file` stays closed and `error` (when
    /// given) says why.
    static bool open(QFile& file, const QString& path, qint64 maxSize, QString* error = nullptr);

    /// Reads the regular file at `path` whole into `bytes` (unchanged on a
    /// refusal or a read error).
    static bool read(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error = nullptr);

    /// Whether `path` leads to a regular file of at most `maxSize` bytes now,
    /// without opening it: for a path that another component (an image
    /// view) opens itself.
    static bool check(const QString& path, qint64 maxSize, QString* error = nullptr);

    /// Whether `path` may be opened as one of the program's own files, which
    /// is made where it is missing: nothing at all is there, or a regular file
    /// of at most `maxSize` bytes, or (with `Links::Followed`) a symbolic
    /// link to one. A link that leads nowhere is refused ("... is a symbolic
    /// link that leads nowhere"): the file made in its place would land
    /// wherever it points. Nothing is opened.
    static bool checkOwn(const QString& path, qint64 maxSize, Links links, QString* error = nullptr);

    /// The names SQLite gives the files it keeps beside a database, after
    /// the database's own: its rollback journal, its write-ahead log and
    /// that log's shared-memory index.
    static const QStringList& databaseCompanions();

    /// Whether an SQLite database of the program's own may be opened at
    /// `path`: the database as `checkOwn` takes it (of any size, a link to a
    /// regular file followed), and each file SQLite opens, makes or removes
    /// beside it (`databaseCompanions`, beside the file a link leads to,
    /// where SQLite keeps them) missing or a regular file. SQLite opens its
    /// journal to learn whether it is hot without waiting for a writer, and
    /// would wait there for ever on a pipe; it removes a write-ahead log
    /// that a database which is not in that mode finds beside it, whatever
    /// it is; and it never opens these through a link. So a link there is
    /// refused too ("... is a symbolic link, not a regular file"), as is
    /// anything but a regular file. Nothing is opened.
    static bool checkOwnDatabase(const QString& path, QString* error = nullptr);

    /// Whether the just opened connection `db` to `path` reads as an SQLite
    /// database: SQLite opens any file, and only a first read finds one that
    /// is none (or is damaged). When it does not, the connection is closed
    /// and removed (`db` the only handle left on it), and `error` says "...
    /// cannot be read: ..." naming the file, so its store leaves it alone.
    static bool keepIfDatabase(QSqlDatabase& db, const QString& path, QString* error = nullptr);
};

} // namespace korv
