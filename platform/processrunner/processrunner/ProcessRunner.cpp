/*
 * Resolves a program name to an executable path, then either runs it to its end or starts it in
 * the caller's process object. A blocking run goes through lookup, set-up, start, wait and
 * collection of the result in that order; an early return leaves the fields not yet set at their
 * defaults. Both ways in share the lookup, but only the blocking one turns a failed lookup into a
 * result code.
 */
#include "processrunner/ProcessRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace korv {

QString ProcessRunner::findProgram(const QString& program)
{
    if (program.isEmpty())
        return QString();
    if (program.contains(QLatin1Char('/'))) {
        // The isFile() test turns down folders, which can carry the execute permission too.
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

ProcessResult ProcessRunner::run(const QString& program, const QStringList& arguments, int finishTimeoutMs)
{
    ProcessOptions options;
    options.finishTimeoutMs = finishTimeoutMs;
    return run(program, arguments, options);
}

ProcessResult ProcessRunner::run(const QString& program, const QStringList& arguments,
                                 const ProcessOptions& options)
{
    ProcessResult result;
    const QString path = findProgram(program);
    if (path.isEmpty())
        return result;

    QProcess process;
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (!options.captureOutput) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    process.setProgram(path);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(options.startTimeoutMs)) {
        // A failed start is already NotRunning; one that used up its wait is not, and is killed
        // and reaped before the local QProcess is destroyed. Either way the code stays NotStarted.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        return result;
    }

    if (!process.waitForFinished(options.finishTimeoutMs)) {
        // waitForFinished() also returns false for a process that has already ended, so the state,
        // not the return value, tells a time-out.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
            result.timedOut = true;
            result.exitCode = ProcessResult::Crashed;
            return result;
        }
    }
    if (options.captureOutput) {
        result.output = process.readAllStandardOutput();
        result.errorOutput = process.readAllStandardError();
    }
    result.exitCode = process.exitStatus() == QProcess::CrashExit ? ProcessResult::Crashed : process.exitCode();
    return result;
}

void ProcessRunner::start(QProcess& process, const QString& program, const QStringList& arguments,
                          QIODevice::OpenMode mode)
{
    const QString path = findProgram(program);
    process.start(path.isEmpty() ? program : path, arguments, mode);
}

} // namespace korv
