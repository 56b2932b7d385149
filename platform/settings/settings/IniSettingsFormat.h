#pragma once

#include <settings/settings_export.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

namespace korv {

/// The format of the application's settings files: INI text as QSettings'
/// own IniFormat writes and reads it (the sections, the escaping of keys and
/// values, lists, and the "@" forms of other types), so files written before
/// stay readable both ways. Registered with QSettings, it differs only in how
/// it writes: the text goes straight to the file, each write checked, and the
/// file is flushed and synced before QSettings puts it in place. A write that
/// fails (a full disk) makes QSettings keep the old file whole and report
/// AccessError, and logs a warning naming the file and the system's reason.
/// (QSettings' own writer leaves its last buffered bytes to a flush that
/// nobody checks: on a full disk a small file is replaced by an empty one.)
///
/// A file larger than `SettingsFiles::MaxFileSize` is not read (QSettings
/// then reports FormatError and holds none of its keys). A file is written
/// only where a regular file or nothing stands, or a symbolic link to a
/// regular file, whose target is then replaced in place (QSettings' save file
/// is made beside the target and renamed over it; the link stays): a link to
/// anything else, a device or a pipe makes the write fail with a warning and
/// stays as it was. (Paths are checked before QSettings is made on them with
/// `SettingsFiles`; this is the last guard, for a file replaced meanwhile.)
///
/// - `format` answers the registered format (registered on first use).
///   Where QSettings names the file itself (organisation and application),
///   it ends in ".conf", as the native format's files do.
/// - `makeDefault` makes it the format of every QSettings made without one:
///   `QSettings()` and the Settings type of Qt Labs Settings.
/// - `toText` and `fromText` are the two directions of the text: `toText`
///   writes the sections in the order of their names and the keys of a
///   section in theirs (as QSettings does for a new file); `fromText` keeps
///   every key it can read, as QSettings does, and logs the lines it cannot
///   (the start of each, and its length).
class SETTINGS_EXPORT IniSettingsFormat
{
public:
    IniSettingsFormat() = delete;

    static QSettings::Format format();
    static void makeDefault();

    static QByteArray toText(const QSettings::SettingsMap& map);
    static QSettings::SettingsMap fromText(QByteArrayView text);
};

} // namespace korv
