/*
 * Starts the back-end server by running a bash command through the wsl program and stops the
 * distribution again through Wsl2MapperUtils. A spawn prepares the arguments and the log path,
 * then emits a signal whose slot starts the process, so that the QProcess is used in the thread it
 * belongs to. Status queries and stopping go by the distribution name, not by the process object.
 */
#include "wsl2/MaplabWsl2Distro.h"

#include "wsl2/Wsl2MapperUtils.h"
#include "viomapping/Logging_p.h"

#include <processrunner/ProcessRunner.h>

namespace korv {

namespace {

// Runs in the distribution user's home; $1 the VIO folder as WSL sees it, $2
// the workspace path, $3 the port.
const QString enterFolderCommand = QStringLiteral("cd ~/trackforge");
// The quotes keep a folder with spaces as one word.
const QString linkCommand = QStringLiteral("ln -s \"$1\" \"$2\"");
const QString serverCommand = QStringLiteral("./trackforge-server.sh --ws_port \"$3\"");
// With "&&" a failed step ends the chain, so the server isn't started without its folder and link.
const QString commandSeparator = QStringLiteral(" && ");
// The name the command text runs under ($0).
const QString shellName = QStringLiteral("bash");

} // namespace

MaplabWsl2Distro::MaplabWsl2Distro(const QString& fullDistroName, QObject* parent)
    : QObject(parent)
    , m_fullDistroName(fullDistroName)
    , m_process(new QProcess(this))
{
    connect(m_process, &QProcess::started, this, &MaplabWsl2Distro::wsl2ProcessStarted);
    // This can also arrive after a successful start, for example when the process crashes.
    connect(m_process, &QProcess::errorOccurred, this, &MaplabWsl2Distro::wsl2ProcessError);
    // The automatic connection type matters: called from this object's thread, startBackend runs
    // before the emit returns; from another thread it is queued and needs this thread's event
    // loop.
    connect(this, &MaplabWsl2Distro::startBackendInCorrectThread, this, &MaplabWsl2Distro::startBackend);
}

MaplabWsl2Distro::~MaplabWsl2Distro()
{
    // The flag is set when a spawn is requested, not when it succeeds, so the distribution is also
    // stopped after a failed start. An object that never spawned leaves it alone.
    if (m_spawned) {
        const bool stopped = Wsl2MapperUtils::stopDistro(m_fullDistroName);
        qCDebug(vioMappingDockerLog).nospace() << "Wsl2 distro shutdown successfully: " << stopped;
    }
    // The process object goes with the children; a process still running is
    // killed then.
}

QString MaplabWsl2Distro::fullDistroName() const
{
    return m_fullDistroName;
}

void MaplabWsl2Distro::setFullDistroName(const QString& name)
{
    // The name is read afresh at each use, so after a change the destructor stops the distribution
    // with the new name, not the one spawned.
    m_fullDistroName = name;
}

bool MaplabWsl2Distro::isAvailable() const
{
    return Wsl2MapperUtils::distroAvailability(m_fullDistroName);
}

bool MaplabWsl2Distro::isBackendRunning() const
{
    return Wsl2MapperUtils::isDistroRunning(m_fullDistroName);
}

bool MaplabWsl2Distro::closeBackend() const
{
    return Wsl2MapperUtils::stopDistro(m_fullDistroName);
}

QStringList MaplabWsl2Distro::spawnArguments(const QDir& vioFolder, ushort port,
                                             const QString& workspaceFolder) const
{
    const QString commands = QStringList{enterFolderCommand, linkCommand, serverCommand}.join(commandSeparator);
    // The word after the command text becomes $0. Without shellName the VIO folder would take that
    // place and the workspace path and port would each move down by one.
    return {QStringLiteral("-d"),
            m_fullDistroName,
            QStringLiteral("-e"),
            QStringLiteral("bash"),
            QStringLiteral("-c"),
            commands,
            shellName,
            convertToWslPath(vioFolder.path()),
            workspaceFolder,
            QString::number(port)};
}

void MaplabWsl2Distro::spawn(const QDir& vioFolder, ushort port, const QString& workspaceFolder)
{
    m_spawned = true;
    const QStringList args = spawnArguments(vioFolder, port, workspaceFolder);
    // Must be set before the emit, because startBackend reads it.
    m_logFile = vioFolder.filePath(wsl2LogsFileName());
    emit startBackendInCorrectThread(args);
}

void MaplabWsl2Distro::startBackend(QStringList args)
{
    qCInfo(vioMappingDockerLog) << "Starting mapping with WSL distribution:" << m_fullDistroName;
    // One file for both channels, emptied at each start.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_logFile, QIODevice::Truncate);
    ProcessRunner::start(*m_process, Wsl2MapperUtils::wsl2Program(), args, QIODevice::ReadWrite);
}

QString MaplabWsl2Distro::convertToWslPath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return path;
    // Just the drive letter is lowered, as WSL mounts drives under lower-case names. Backslashes
    // aren't converted; QDir::path() supplies forward slashes.
    return QStringLiteral("/mnt/") + parts.at(0).toLower() + parts.at(1);
}

QString MaplabWsl2Distro::wsl2LogsFileName()
{
    return QStringLiteral("wsl2.log");
}

} // namespace korv
