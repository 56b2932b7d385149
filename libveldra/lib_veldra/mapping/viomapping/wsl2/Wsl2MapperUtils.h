#pragma once

#include <viomapping/viomapping_export.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

namespace korv {

/// What the mapping engine asks of WSL 2, through the program "wsl" (run by
/// the process runner, found on PATH), and the naming of the back end's
/// distributions: "trackforge-<version>", imported into the folder
/// <application local data>/wsl-distributions/trackforge-<version>.
///
/// The console output of "wsl" is UTF-16 text. Distribution names are read
/// one a line: each line is trimmed, with carriage returns and NUL characters
/// removed, and a name matches only a whole line.
///
/// The Windows version is the one of `SystemInfo` (coretools). Every
/// operation is static, runs "wsl" synchronously in the calling thread and
/// reports only through its answer; the waits are those of `Wsl2Waits`.
class VIOMAPPING_EXPORT Wsl2MapperUtils
{
public:
    enum Wsl2Availability : qint32 {
        Available = 0,       ///< "wsl" ran and its kernel needs no update
        Crashed = -1,        ///< kept for the exception's texts; never answered
        NotFound = -2,       ///< "wsl" does not start
        UnknownError = -3,   ///< "wsl" ended with another exit code
        UpdateRequired = -4, ///< "wsl" ran but its status asks for the update
    };

    Wsl2MapperUtils() = default;
    Wsl2MapperUtils(const Wsl2MapperUtils&) = default;
    Wsl2MapperUtils(Wsl2MapperUtils&&) = default;
    Wsl2MapperUtils& operator=(const Wsl2MapperUtils&) = default;
    Wsl2MapperUtils& operator=(Wsl2MapperUtils&&) = default;

    /// "wsl".
    static QString wsl2Program();
    /// "trackforge-".
    static QString distroPrefixName();
    /// The prefix followed by the version text.
    static QString distroFullName(const QString& version);
    /// The distribution's import folder.
    static QString distroFolderPath(const QString& version);

    /// Runs "wsl --list --quiet" without a time-out: 0 or a crash (-1) give
    /// `UpdateRequired` when `wslNeedsUpdate`, else `Available`; a program
    /// that does not start gives `NotFound`; any other exit code
    /// `UnknownError`.
    static Wsl2Availability wsl2Availability();
    /// For a Windows build above 19040, whether one of the last three lines
    /// of "wsl --status" (split at line feeds, empty parts kept; at least four
    /// parts) names "wsl.exe --update" or "wsl --update".
    static bool wslNeedsUpdate();
    /// Whether the name is a registered distribution ("wsl --list --quiet").
    static bool distroAvailability(const QString& name);
    /// Whether the distribution runs ("wsl --list --running --quiet").
    static bool isDistroRunning(const QString& name);
    /// Stops a running distribution with "wsl --terminate", up to ten
    /// attempts while it exits with a positive code; true when it was not
    /// running or the last attempt gave 0 or a negative code.
    static bool stopDistro(const QString& name);

    /// The versions of the registered back-end distributions, ascending;
    /// lines that are not the prefix followed by a version text are skipped.
    static QList<QVersionNumber> getInstalledMappingBackendVersions();
    /// The greatest installed version; false (argument untouched) when none.
    static bool findLastInstalledVersion(QVersionNumber& version);
    /// Raises the argument to the greatest installed version whose major and
    /// minor equal those of `compatibility` (a missing segment counting as
    /// 0); true when the argument then has a segment.
    static bool findLastCompatibleInstalledVersion(const QVersionNumber& compatibility, QVersionNumber& version);

    /// A TCP port the system had free a moment ago (nothing reserves it).
    static ushort freeNetworkPort();

    /// The distribution names of a "wsl --list" output, one a line, cleaned
    /// as described above; empty lines are left out.
    static QStringList distroNames(const QByteArray& output);
};

} // namespace korv
