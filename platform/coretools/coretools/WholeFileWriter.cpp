/*
 * Puts a write-only QIODevice in front of an inner file that open chooses: a QSaveFile for a new
 * or regular target, the target itself for a device or a FIFO. A null saveFile is how the other
 * methods recognise the direct route. Bytes pass through QIODevice::write into writeData, and the
 * first failure, kept by fail, makes commit discard instead of renaming. cancel, close and the
 * destructor all end in discard. writeInto stands apart: it works on a file its caller owns and
 * leaves the placing to that caller.
 */
#include <coretools/WholeFileWriter.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korv {

namespace {

constexpr QIODevice::OpenMode AcceptedModes =
    QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate | QIODevice::Unbuffered;

/// Syncs an open file to its disk; a file that cannot be synced (a pipe, a
/// character device) counts as synced.
bool syncToDisk(int handle, QString* error)
{
#ifdef Q_OS_UNIX
    if (handle < 0 || ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP)
        return true;
    *error = qt_error_string(errno);
    return false;
#else
    Q_UNUSED(handle);
    Q_UNUSED(error);
    return true;
#endif
}

/// Clears the permission bits of an open file that `most` does not hold, or
/// gives it exactly those.
bool limitPermissions(int handle, QFileDevice::Permissions most, bool exactly, QString* error)
{
#ifdef Q_OS_UNIX
    struct stat status{};
    if (::fstat(handle, &status) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    mode_t allowed = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& [permission, bit] : bits)
        allowed |= most.testFlag(permission) ? bit : 0;
    // The mask keeps the set-id and sticky bits in the comparison. `allowed` never holds them, so
    // they are cleared in both modes. With mode 0600 and a limit of 0644, "at most" gives 0600 and
    // changes nothing, while "exactly" gives 0644.
    const mode_t mode = status.st_mode & 07777;
    const mode_t wanted = exactly ? allowed : mode & allowed;
    if (wanted != mode && ::fchmod(handle, wanted) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
#else
    Q_UNUSED(handle);
    Q_UNUSED(most);
    Q_UNUSED(exactly);
    Q_UNUSED(error);
#endif
    return true;
}

/// Opens an existing file that is not a regular file for writing into it.
/// A FIFO that nobody reads fails at once (ENXIO) instead of waiting.
std::unique_ptr<QFile> openDirectly(const QString& path, QString* error)
{
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    // Without O_CREAT a target that vanished since the check fails here instead of being made
    // anew. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return nullptr;
    }
    // Writes wait as they would on any file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The QFile owns the descriptor only once this succeeds; until then it has to be closed by
    // hand.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file->errorString();
        return nullptr;
    }
#else
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file->errorString();
        return nullptr;
    }
#endif
    return file;
}

} // namespace

struct WholeFileWriter::Private
{
    QString path;
    // Owns the inner file. saveFile points to the same object, so the two are always cleared
    // together.
    std::unique_ptr<QFileDevice> file;
    /// The temporary file, when the target is replaced; null when it is written directly.
    QSaveFile* saveFile = nullptr;
    bool failed = false;
    bool limitPermissions = false;
    bool exactPermissions = false;
    QFileDevice::Permissions permissions;
};

WholeFileWriter::WholeFileWriter(const QString& path, QObject* parent) : QIODevice(parent), d(new Private)
{
    d->path = path;
}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

bool WholeFileWriter::writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    WholeFileWriter file(path);
    // The chain stops at the first failure, and the destructor then discards what was written.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

bool WholeFileWriter::writeInto(QFileDevice& file, const QByteArray& bytes, QString* error)
{
    QString reason;
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The loop below goes past the file's own buffer, so buffered bytes must leave first or they
    // would land after the new ones.
    if (!file.flush())
        return failed(file.errorString());
    const int handle = file.handle();
#ifdef Q_OS_UNIX
    if (handle >= 0) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(handle, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno, so EIO stands in for the reason; it also keeps the
            // loop from spinning.
            if (n <= 0)
                return failed(qt_error_string(n < 0 ? errno : EIO));
            data += n;
            left -= n;
        }
        // `failed` always answers false, so the right side only fills in the error. Empty `bytes`
        // skip the loop but are still synced.
        return syncToDisk(handle, &reason) || failed(reason);
    }
#endif
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(file.errorString());
    return syncToDisk(handle, &reason) || failed(reason);
}

QString WholeFileWriter::fileName() const
{
    return d->path;
}

void WholeFileWriter::setPermissionsAtMost(QFileDevice::Permissions permissions)
{
    // Shares its fields with setPermissions, so the later of the two calls holds.
    d->limitPermissions = true;
    d->exactPermissions = false;
    d->permissions = permissions;
}

void WholeFileWriter::setPermissions(QFileDevice::Permissions permissions)
{
    d->limitPermissions = true;
    d->exactPermissions = true;
    d->permissions = permissions;
}

bool WholeFileWriter::open(OpenMode mode)
{
    // Leaves the failure state and error text alone, since they belong to the write in progress.
    if (isOpen())
        return false;
    d->failed = false;
    setErrorString(QString());
    // ReadWrite contains the WriteOnly bit and passes the first test; its ReadOnly bit fails the
    // second.
    if (!(mode & QIODevice::WriteOnly) || (mode & ~AcceptedModes))
        return fail(tr("Only whole writes can be made"));
    if (d->path.isEmpty())
        return fail(qt_error_string(ENOENT));
    // QFileInfo follows links here, so a link to a device counts as the device. Folders are
    // refused first because they too exist without being regular files.
    const QFileInfo target(d->path);
    if (target.isDir())
        return fail(qt_error_string(EISDIR));
    QString error;
    if (target.exists() && !target.isFile()) {
        // A device or a FIFO: never replaced, written into.
        std::unique_ptr<QFile> file = openDirectly(d->path, &error);
        if (!file)
            return fail(error);
        d->file = std::move(file);
    } else {
        auto file = std::make_unique<QSaveFile>(d->path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(file->errorString());
        // Done before any byte is written, so the content never lies in the temporary file under
        // wider permissions.
        if (d->limitPermissions
            && !limitPermissions(file->handle(), d->permissions, d->exactPermissions, &error)) {
            file->cancelWriting();
            return fail(error);
        }
        d->saveFile = file.get();
        d->file = std::move(file);
    }
    // Text is kept on this outer device only; the inner file was opened without it, so line ends
    // cannot be converted twice.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool WholeFileWriter::commit()
{
    if (!isOpen()) {
        setErrorString(tr("Not open"));
        return false;
    }
    if (d->failed) {
        discard();
        return false;
    }
    QString error;
    // Must come before the rename: once the new file has the target's name, a failed sync could no
    // longer leave the old content in place.
    if (!syncToDisk(d->file->handle(), &error)) {
        fail(error);
        discard();
        return false;
    }
    bool ok = true;
    if (d->saveFile) {
        ok = d->saveFile->commit();
    } else {
        d->file->close();
        ok = d->file->error() == QFileDevice::NoError;
    }
    // Reads the reason from the inner file, so it has to run before the reset below.
    if (!ok)
        fail(d->file->errorString());
    d->file.reset();
    d->saveFile = nullptr;
    QIODevice::close();
    return ok;
}

void WholeFileWriter::cancel()
{
    discard();
}

bool WholeFileWriter::failed() const
{
    return d->failed;
}

void WholeFileWriter::close()
{
    discard();
}

int WholeFileWriter::handle() const
{
    return d->file ? d->file->handle() : -1;
}

bool WholeFileWriter::isSequential() const
{
    return !d->saveFile;
}

bool WholeFileWriter::seek(qint64 pos)
{
    // Moves both positions, the base class's and the temporary file's, which must agree. A failed
    // move counts as a failed write, so later bytes cannot land at the wrong offset.
    if (!d->saveFile || !QIODevice::seek(pos))
        return false;
    return d->saveFile->seek(pos) || fail(d->saveFile->errorString());
}

qint64 WholeFileWriter::size() const
{
    return d->saveFile ? d->saveFile->size() : 0;
}

qint64 WholeFileWriter::readData(char*, qint64)
{
    return -1;
}

qint64 WholeFileWriter::writeData(const char* data, qint64 size)
{
    if (d->failed || !d->file)
        return -1;
    // A write may store only part of its bytes before the disk fills up;
    // the next one then says why.
    qint64 done = 0;
    while (done < size) {
        const qint64 n = d->file->write(data + done, size - done);
        if (n <= 0) {
            fail(n < 0 ? d->file->errorString() : qt_error_string(EIO));
            return -1;
        }
        done += n;
    }
    // The answer is the full size or -1, never a part: if 6 of 10 bytes are stored, the loop goes
    // on with the other 4.
    return size;
}

bool WholeFileWriter::fail(const QString& reason)
{
    // Keeps the first reason, since later failures are often only its consequences. Always answers
    // false so that callers can return it directly.
    if (!d->failed) {
        d->failed = true;
        setErrorString(reason);
    }
    return false;
}

void WholeFileWriter::discard()
{
    // Comes before the reset, which destroys the object saveFile points to. Repeated calls do
    // nothing more. Bytes already sent straight to a device or FIFO are not taken back.
    if (d->saveFile)
        d->saveFile->cancelWriting();
    d->file.reset();
    d->saveFile = nullptr;
    if (isOpen())
        QIODevice::close();
}

} // namespace korv
