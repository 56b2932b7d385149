#pragma once

#include <settings/settings_export.h>

#include <QString>
#include <QStringList>

namespace korv {

/// The application's settings files are its own: they are read and written
/// only as regular files of a bounded size. QSettings itself would wait for
/// ever on a named pipe in a file's place, read a file of any size whole,
/// and write through a symbolic link (its save file is made beside the
/// link's target and renamed over it, a device included, and the target
/// keeps its mode).
///
/// - `usable` answers whether `path` may be used as a settings file: nothing
///   is there yet, or a regular file of at most `MaxFileSize` bytes. A
///   symbolic link is refused whatever it leads to: what QSettings reads
///   there it also writes there. Nothing is opened; `why` names the file and
///   says why it is refused.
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
///   the caller to log once its log is running; nothing is logged here.
class SETTINGS_EXPORT SettingsFiles
{
public:
    SettingsFiles() = delete;

    /// The largest settings file read: settings are a few kilobytes.
    static constexpr qint64 MaxFileSize = qint64(1) << 20;

    static bool usable(const QString& path, QString* why = nullptr);

    static QString applicationFile();
    static QString organisationFile();

    static QStringList protectApplicationFiles();
};

} // namespace korv
