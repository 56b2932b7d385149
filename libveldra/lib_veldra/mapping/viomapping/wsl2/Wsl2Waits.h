#pragma once

#include <viomapping/viomapping_export.h>

namespace korv {

/// The waits of the WSL 2 back end, in milliseconds, and the number of tries
/// of its polls. Each wait is a named constant; `ms` answers the value in
/// force, which is the constant unless a test shortened it with
/// `setForTests`. Reading and setting are thread-safe.
class VIOMAPPING_EXPORT Wsl2Waits
{
public:
    Wsl2Waits() = delete;

    /// "wsl --status" and the listings of "wsl --list".
    static constexpr int wslQueryMs = 5000;
    /// "wsl --import" of a downloaded back end.
    static constexpr int distroImportMs = 900000;
    /// "wsl --unregister" of the previous back end.
    static constexpr int distroUnregisterMs = 20000;
    /// The pause between a finished download and the installation.
    static constexpr int installPauseMs = 10000;
    /// How long a started back end may take until its distribution runs.
    static constexpr int backendRunningMs = 60000;
    /// How often the distribution is asked whether it runs meanwhile.
    static constexpr int backendRunningPollMs = 1000;
    /// The pause between the back end's start and the protocol connection.
    static constexpr int mapcomPauseMs = 2000;
    /// The start of "cmd.exe" with a set-up batch file.
    static constexpr int scriptStartMs = 5000;
    /// The end of "cmd.exe" with a set-up batch file.
    static constexpr int scriptEndMs = 300000;
    /// The pause between two looks for a set-up script's files.
    static constexpr int filePollMs = 1000;
    /// The pause between two status queries while the kernel updates.
    static constexpr int kernelUpdatePollMs = 1000;

    /// Looks for the admin marker of a set-up script.
    static constexpr int adminMarkerTries = 60;
    /// Tries to open the result file of the activation script.
    static constexpr int resultFileTries = 60;
    /// Status queries while the kernel updates.
    static constexpr int kernelUpdatePolls = 100;
    /// "wsl --terminate" attempts.
    static constexpr int terminateAttempts = 10;

    enum Wait {
        WslQuery,
        DistroImport,
        DistroUnregister,
        InstallPause,
        BackendRunning,
        BackendRunningPoll,
        MapcomPause,
        ScriptStart,
        ScriptEnd,
        FilePoll,
        KernelUpdatePoll,
        WaitCount
    };

    /// The value in force of a wait, in milliseconds.
    static int ms(Wait wait);
    /// The named constant of a wait.
    static int defaultMs(Wait wait);

    /// For tests only: the wait takes the given value until
    /// `restoreDefaults`.
    static void setForTests(Wait wait, int ms);
    /// Every wait takes its named constant again.
    static void restoreDefaults();
};

} // namespace korv
