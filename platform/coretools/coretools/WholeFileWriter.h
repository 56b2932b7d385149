#pragma once

#include <coretools/coretools_export.h>

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <memory>

namespace korv {

/// Writes a file whole or not at all.
///
/// Two forms with the same guarantees:
/// - `writeFile(path, bytes, &error)` writes a whole array of bytes;
/// - an object of this class is a write-only device for writers that write
///   in pieces (file copies, `QImageWriter`, `QImage::save`, `QTextStream`):
///   `open`, write into it, then `commit`. A writer that is destroyed,
///   closed or `cancel`led before its `commit` leaves the target as it was.
///
/// A new file, or an existing regular file (also behind symbolic links, which
/// stay links: their target is replaced), is written to a temporary file
/// beside it. Every write goes to that file at once, unbuffered, and is
/// checked, including writes that store only part of their bytes; `commit`
/// then syncs the file to disk, checks that too, and only then renames it over
/// the target. A failure anywhere removes the temporary file and leaves the
/// target byte for byte as it was (or absent). The new file takes the
/// permissions of the file it replaces, or 0666 less the umask when there was
/// none, reduced to `setPermissionsAtMost` when that was given, or exactly
/// `setPermissions`.
///
/// A target that exists and is not a regular file is never replaced: a device
/// or a FIFO is written into directly (every write checked, then synced where
/// the device supports it; "whole" then means every byte or a failure). A FIFO
/// that no process reads is refused at once ("No such device or address")
/// rather than waited on; a folder is refused ("Is a directory").
///
/// After the first failure every later write fails and `commit` answers
/// false. Failures are answered as false (or -1 from `write`) and described
/// by `errorString` (or `error`) in the system's words ("No space left on
/// device", "Permission denied"); the writer logs nothing, its caller says
/// what failed.
///
/// The device is sequential when the target is written directly; otherwise
/// it seeks within the temporary file (for writers that go back to fill in
/// a header). It cannot be read.
class CORETOOLS_EXPORT WholeFileWriter : public QIODevice
{
    Q_OBJECT

public:
    explicit WholeFileWriter(const QString& path, QObject* parent = nullptr);
    /// Discards what was written unless it was committed.
    ~WholeFileWriter() override;

    /// Writes `bytes` as the whole content of the file at `path`. On failure
    /// `error`, when given, receives the system's description.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

    /// Writes `bytes` into a file that another writer opened and puts in
    /// place itself (QSettings hands its formats a QSaveFile): what it holds
    /// in its buffer first, then every byte straight to its descriptor, each
    /// write checked, then syncs it. False, with the system's description in
    /// `error`, at the first failure: the owner must then discard the file.
    static bool writeInto(QFileDevice& file, const QByteArray& bytes, QString* error = nullptr);

    QString fileName() const;

    /// Limits the permissions of the file written (a copy of a file that
    /// others may not read stays so); effective only when set before `open`.
    /// Files written directly keep their own.
    void setPermissionsAtMost(QFileDevice::Permissions permissions);
    /// Gives the file written exactly these permissions, whatever those of
    /// the file it replaces (a file of secrets); effective only when set
    /// before `open`. Files written directly keep their own.
    void setPermissions(QFileDevice::Permissions permissions);

    /// Opens for writing: `mode` must hold WriteOnly and may add Text,
    /// Truncate and Unbuffered (writes are unbuffered whatever it says); read,
    /// append and the "only" modes are refused.
    bool open(OpenMode mode) override;
    /// Puts what was written in place (see the class). The device is closed
    /// afterwards whatever the answer.
    bool commit();
    /// Discards what was written; the target stays as it was.
    void cancel();
    /// Whether opening, a write or the commit failed; `errorString` says why.
    /// (A writer that writes into this device fails on its own too: a caller
    /// reports this device's reason first when it has one.)
    bool failed() const;
    /// The same as `cancel`: only `commit` keeps what was written.
    void close() override;

    /// The descriptor of the open file, for copies made in the kernel. Bytes
    /// written through it are not checked here: a caller that uses it checks
    /// its own writes and cancels on failure.
    int handle() const;

    bool isSequential() const override;
    bool seek(qint64 pos) override;
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(const QString& reason);
    void discard();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korv
