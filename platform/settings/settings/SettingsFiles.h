#pragma once

#include <settings/settings_export.h>

#include <QString>
#include <QStringList>

namespace korv {

/// The application's settings files are its own: they are read and written
/// only as regular files of a bounded size. QSettings itself would wait for
/// ever on a named pipe in a file's place, read a file of any size whole,
/// and write through a symbolic link whatever it leads to (its save file is
/// made beside the link's target and renamed over it, a device included,
/// and the target keeps its mode). Before it writes a file it takes a lock
/// file beside it (`lockFiles`: "<file>.lock", and "<file>.lock.rmlock"
/// while it removes a stale lock), whose reading waits for ever on a pipe
/// and whose taking waits for ever on a folder or a link that leads nowhere.
///
/// - `usable` answers whether `path` may be used as a settings file: nothing
///   is there yet, or a regular file of at most `MaxFileSize` bytes, or a
///   symbolic link to one (dotfile managers keep settings so: QSettings
///   reads the file it leads to and writes it in place, the link staying a
///   link); and each of its lock files missing or a regular file of at most
///   that size (never a link: QSettings makes and removes them). Nothing is
///   opened; `why` names the file and says why it is refused.
/// - `lockFiles` names the lock files QSettings uses beside `path`.
/// - `applicationFile` is the file that `QSettings()` of the application
///   keeps (the user's, in the default format), found without reading any
///   file; `organisationFile` is the organisation's file, which every
///   `QSettings()` reads as well.
/// - `protectApplicationFiles`, called before the first `QSettings()` is
///   made, checks both with `usable`. When one is refused, every
///   `QSettings()` of the process is pointed at no file of the user's: it
///   then reads only the system's files and writes nothing, and the program
///   runs on its defaults (`applicationFile` then names no file on disk:
///   ask it first). Answers the refusals, one text each naming its file, for
///   the caller to log once its log is running; nothing is logged here, and
///   each is told to the user (`OwnFileNotices`).
class SETTINGS_EXPORT SettingsFiles
{
public:
    SettingsFiles() = delete;

    /// The largest settings file read: settings are a few kilobytes.
    static constexpr qint64 MaxFileSize = qint64(1) << 20;

    static bool usable(const QString& path, QString* why = nullptr);
    static QStringList lockFiles(const QString& path);

    static QString applicationFile();
    static QString organisationFile();

    static QStringList protectApplicationFiles();
};

} // namespace korv
