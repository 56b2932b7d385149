#pragma once

#include <coretools/coretools_export.h>

#include <QCoreApplication>
#include <QString>

namespace korv {

/// The application's log: filter rules, a log file and the message handler.
///
/// - `loadLoggingFilter` sets the filter rules: info, warning and critical
///   messages of every category; debug messages only of the program
///   ("lumerisdesk.default") and of its views ("qml", "js"). The rules of the
///   file "logging.rules" in the application's configuration folder
///   (`QStandardPaths::AppConfigLocation`), one rule a line in the form of
///   QT_LOGGING_RULES, come after these and so win over them; the
///   environment variable QT_LOGGING_RULES wins over both (Qt's own order).
///   Only a regular file of at most `MaxRulesFileSize` bytes is read
///   (`RegularFile`); anything else in its place is left unread with a
///   warning (the program logs it once its log runs, so it calls
///   `loadLoggingFilter` after `startLogging`), told to the user as well
///   (`OwnFileNotices`).
/// - `create` opens the log file "<name>.log" (name "lumeris" when empty) in
///   the folder "logs" of the application's local data folder
///   (`QStandardPaths::AppLocalDataLocation`), made when missing. The file
///   of the previous run is kept beside it as "<name>.previous.log" (moved
///   there, over a regular file of that name). The log is the program's own
///   file: it is made anew, never opened through a link, never a pipe, a
///   device or a file of another user's, and opening it never waits. When
///   the last run's log cannot be kept (a folder, a pipe or a link stands at
///   "<name>.previous.log", which is left alone), this run's log follows it
///   in the same file. When anything but a regular file stands at the log's
///   place, it is left alone and no file is opened: the log goes to the
///   standard error output only. It answers whether the file could be
///   opened; what it could not do is said once, as a warning that names the
///   file, when the log starts (`startLogging`), and told to the user
///   (`OwnFileNotices`).
/// - `startLogging` installs the message handler: every message that passes
///   the filter is written as one line "<ISO date and time with
///   milliseconds> <level> <category>: <text>" (followed by " (<file>:<line>)"
///   when the message carries its place) to the file, flushed at once, and
///   to the standard error output. Any thread may log.
/// - `destroy` puts the previous handler back and closes the file.
/// - `logFilePath` is the file opened by `create` (empty before).
class CORETOOLS_EXPORT ApplicationLogging
{
    Q_DECLARE_TR_FUNCTIONS(korv::ApplicationLogging)

public:
    /// The largest rules file read: rules are a few lines.
    static constexpr qint64 MaxRulesFileSize = qint64(64) << 10;

    static void loadLoggingFilter();
    static bool create(const QString& name);
    static void startLogging();
    static void destroy();
    static QString logFilePath();
    /// The rules `loadLoggingFilter` starts from.
    static QString defaultFilterRules();
};

} // namespace korv
