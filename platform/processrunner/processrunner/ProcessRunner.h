#pragma once

#include <processrunner/processrunner_export.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class QProcess;

namespace korv {

/// What became of one run of a program.
struct PROCESSRUNNER_EXPORT ProcessResult
{
    /// The exit code of a program that ended by itself; `NotStarted` (-2) when
    /// it could not be started (not found on PATH, not executable, or not
    /// started within the start wait); `Crashed` (-1) when it ended by a
    /// signal. A program that outlived its wait is reported by `timedOut`,
    /// with the code `Crashed` (it was killed).
    int exitCode = NotStarted;
    /// True when the program had not ended within the wait and was killed.
    bool timedOut = false;
    /// Everything the program wrote on its standard output (empty when the
    /// output was not captured).
    QByteArray output;
    /// Everything it wrote on its standard error (empty when not captured).
    QByteArray errorOutput;

    static constexpr int NotStarted = -2;
    static constexpr int Crashed = -1;

    /// True when the program started and ended by itself, whatever its code.
    bool ended() const { return !timedOut && exitCode != NotStarted && exitCode != Crashed; }
};

/// How a program is run by `ProcessRunner::run`.
struct PROCESSRUNNER_EXPORT ProcessOptions
{
    /// The folder the program starts in; empty for the caller's.
    QString workingDirectory;
    /// How long to wait for the program to start, in milliseconds.
    int startTimeoutMs = 30000;
    /// How long to wait for the program to end, in milliseconds; -1 waits
    /// as long as it runs. A program still running then is killed.
    int finishTimeoutMs = -1;
    /// Whether the standard output and error are kept (`ProcessResult`).
    /// When false they are discarded.
    bool captureOutput = true;
};

/// The one way the system runs outside programs ("wsl", "cmd.exe", ...).
///
/// A program is named as the user would type it and is looked up on the PATH
/// of the process at the time of the call (tests put fake programs first on
/// PATH); a name holding a "/" is taken as a path. The argument list is
/// handed to the program as it is, never through a shell.
///
/// `run` is synchronous: it blocks the calling thread, on any thread, until
/// the program ends or its wait is over, and handles no events meanwhile.
class PROCESSRUNNER_EXPORT ProcessRunner
{
public:
    ProcessRunner() = delete;

    /// Runs the program with the arguments and waits as the options say.
    static ProcessResult run(const QString& program, const QStringList& arguments,
                             const ProcessOptions& options = ProcessOptions());

    /// Runs the program and waits for its end with the given limit (-1 for
    /// none), capturing its output.
    static ProcessResult run(const QString& program, const QStringList& arguments, int finishTimeoutMs);

    /// The full path of the program found on PATH (or the path itself when
    /// the name holds a "/" and names an executable file); empty when none
    /// is found.
    static QString findProgram(const QString& program);

    /// Starts a long-lived program in the given process object (which stays
    /// the caller's, in the caller's thread), looked up as `run` does. A
    /// program that is not found is still handed to the process object under
    /// its bare name, so the object reports `QProcess::FailedToStart` through
    /// its own `errorOccurred`, as for any other start failure.
    static void start(QProcess& process, const QString& program, const QStringList& arguments,
                      QIODevice::OpenMode mode = QIODevice::ReadWrite);
};

} // namespace korv
