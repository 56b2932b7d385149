/*
 * Works out whether Windows can run the WSL 2 mapping back end and, on request, enables or updates
 * WSL with an elevated PowerShell script. The constructor sets m_mappingState, and
 * setupEnvironmentForMapping picks the install or the update path from it. Both paths empty the
 * scripts folder, let runElevated write and start the files, and then look for evidence of the
 * outcome, because the elevated script is a separate process whose exit code does not come back
 * here. Installing is judged by a state file that the script writes, updating by asking wsl again.
 */
#include "wsl2/Wsl2FlightMapperFactory.h"

#include "wsl2/MaplabFlightMapper.h"
#include "wsl2/Wsl2MapperUtils.h"
#include "wsl2/Wsl2Waits.h"
#include "viomapping/Logging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/WholeFileWriter.h>
#include <coretools/SystemInfo.h>
#include <processrunner/ProcessRunner.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>
#include <QThread>
#include <QVersionNumber>

namespace korv {

namespace {

constexpr int firstAcceptedBuild = 18362;

} // namespace

// The files of one set-up action.
struct Wsl2SetupFiles
{
    // Bare file names; fullPath joins them to the scripts folder. The struct stands outside the
    // unnamed namespace because the header declares it for runElevated.
    QString bat;
    QString script;
    QString marker;
    QString result;
    const char* tag;  // of the log lines
    const char* tool; // what the user grants the rights to
};

namespace {

const Wsl2SetupFiles enableFiles{QStringLiteral("launch_elevated_ps.bat"), QStringLiteral("activate_wsl.ps1"),
                             QStringLiteral("admin.txt"), QStringLiteral("activate_wsl.txt"), "[WSL activation]",
                             "installer"};
const Wsl2SetupFiles updateFiles{QStringLiteral("launch_elevated_update_ps.bat"), QStringLiteral("update_wsl.ps1"),
                             QStringLiteral("update_admin.txt"), QStringLiteral("update_wsl.txt"), "[WSL updater]",
                             "updater"};

// The scripts get absolute paths because an elevated process need not start in the scripts folder.
QString fullPath(const QDir& folder, const QString& name)
{
    return QFileInfo(folder.filePath(name)).absoluteFilePath();
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// In PowerShell a string on its own is output, so the redirection creates the file. Both scripts
// put this line first: the marker then appears before the slow commands run, and
// isAdminRightsGranted need not wait for them.
QString markerLine(const QString& adminFile)
{
    return quoted(QStringLiteral("User granted admin rights")) + QStringLiteral(" > ") + quoted(adminFile);
}

QString echoLine(const QString& text)
{
    return QStringLiteral("echo ") + quoted(text);
}

QString linesOf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace

Wsl2FlightMapperFactory::Wsl2FlightMapperFactory(QObject* parent)
    : IFlightMapperFactory(parent)
{
    // A version with fewer than three segments gives build 0 and is refused, as are 6.1.7601 for
    // its major version and 10.0.17763 for its build. The refusal comes before the first call of
    // wsl.
    const QVersionNumber windows = QVersionNumber::fromString(SystemInfo().windowsVersion());
    const int build = windows.segmentCount() >= 3 ? windows.segmentAt(2) : 0;
    if (windows.majorVersion() < 10 || windows.segmentCount() < 3 || build < firstAcceptedBuild) {
        qCWarning(vioMappingWsl2Log) << "[WSL2 status] Windows version is too old for WSL2 mapping:" << build;
        m_mappingState = EnvForMapping::KernelIncompatible;
        return;
    }
    const Wsl2MapperUtils::Wsl2Availability availability = Wsl2MapperUtils::wsl2Availability();
    if (availability == Wsl2MapperUtils::Available) {
        qDebug() << "[WSL2 status] WSL2 up and running.";
        m_mappingState = EnvForMapping::Ready;
    } else if (availability == Wsl2MapperUtils::UpdateRequired) {
        qDebug() << "[WSL2 status] Update of the WSL kernel required.";
        m_mappingState = EnvForMapping::KernelUpdateRequired;
    } else {
        qDebug().nospace() << "[WSL2 status] Installation of WSL2 required for status = " << int(availability);
        m_mappingState = EnvForMapping::InstallRequired;
    }
}

Wsl2FlightMapperFactory::~Wsl2FlightMapperFactory() = default;

IFlightMapper* Wsl2FlightMapperFactory::createFlightMapper(QNetworkAccessManager* manager,
                                                          const QStringList& videoFiles, const QString& logFile,
                                                          const QDir& vioFolder, DroneSpecType::Type robotType,
                                                          bool printProgress, QObject* parent) const
{
    return new MaplabFlightMapper(manager, videoFiles, logFile, vioFolder, robotType, printProgress, parent);
}

bool Wsl2FlightMapperFactory::automaticEnvironmentSetupAvailable() const
{
    return true;
}

EnvForMapping::EnvForMappingState Wsl2FlightMapperFactory::environmentMappingState()
{
    return m_mappingState;
}

// States other than the two handled here answer true without running anything. That includes
// KernelIncompatible and RebootRequired, so true does not by itself mean that mapping can start.
bool Wsl2FlightMapperFactory::setupEnvironmentForMapping()
{
    switch (m_mappingState) {
    case EnvForMapping::InstallRequired:
        return installEnvironmentForMapping();
    case EnvForMapping::KernelUpdateRequired:
        return updateEnvironmentForMapping();
    default:
        return true;
    }
}

QString Wsl2FlightMapperFactory::mappingBackendId() const
{
    return Wsl2MapperUtils::wsl2Program();
}

bool Wsl2FlightMapperFactory::mappingBackendReady() const
{
    return Wsl2MapperUtils::wsl2Availability() == Wsl2MapperUtils::Available;
}

QDir Wsl2FlightMapperFactory::scriptsFolder()
{
    return QDir(QDir::temp().filePath(QStringLiteral("wsl_data")));
}

// Stores before it emits, so a directly connected slot that calls environmentMappingState reads
// the new state.
void Wsl2FlightMapperFactory::setState(EnvForMapping::EnvForMappingState state)
{
    m_mappingState = state;
    emit notifyMappingEnvStateChanged(m_mappingState);
}

// A failure goes back to InstallRequired, from which setupEnvironmentForMapping can try again.
// Success ends in RebootRequired because the script enables the features without restarting
// Windows.
bool Wsl2FlightMapperFactory::installEnvironmentForMapping()
{
    setState(EnvForMapping::Installing);
    if (enableWsl()) {
        setState(EnvForMapping::RebootRequired);
        return true;
    }
    setState(EnvForMapping::InstallRequired);
    return false;
}

// Success leads straight to Ready, since updateWslKernel answers true only after wslNeedsUpdate
// has answered false.
bool Wsl2FlightMapperFactory::updateEnvironmentForMapping()
{
    setState(EnvForMapping::Installing);
    if (updateWslKernel()) {
        setState(EnvForMapping::Ready);
        return true;
    }
    setState(EnvForMapping::KernelUpdateRequired);
    return false;
}

bool Wsl2FlightMapperFactory::recreateScriptsFolder(const QDir& folder)
{
    // Files of an earlier attempt (an old admin marker above all) must not count.
    QDir(folder).removeRecursively();
    if (!FilesUtils::ensureFolder(folder)) {
        qDebug() << "Unable to create folder";
        return false;
    }
    return true;
}

// Both files must be on disk before the launcher starts, as the batch file refers to the script by
// name. The launcher's end says nothing about consent: Start-Process without -Wait returns while
// the elevated window is still working, and a refused prompt leaves no marker. True therefore
// means that the script has begun, not that it has finished.
bool Wsl2FlightMapperFactory::runElevated(const Wsl2SetupFiles& files, const QString& script)
{
    const QDir folder = scriptsFolder();
    if (!writeScriptToFile(fullPath(folder, files.bat), createElevationBat(files.script))) {
        qDebug().noquote() << files.tag << "Unable to write bat script";
        return false;
    }
    if (!writeScriptToFile(fullPath(folder, files.script), script)) {
        qDebug().noquote() << files.tag << "Unable to wite ps1 script";
        return false;
    }
    if (!executeScript(folder, files.bat)) {
        qDebug().noquote() << files.tag << "Unable to execute bat script";
        return false;
    }
    if (!isAdminRightsGranted(fullPath(folder, files.marker))) {
        qDebug().noquote().nospace() << files.tag << " User didn't grant admin rights for WSL2 " << files.tool << ".";
        return false;
    }
    return true;
}

bool Wsl2FlightMapperFactory::enableWsl()
{
    const QDir folder = scriptsFolder();
    if (!recreateScriptsFolder(folder))
        return false;
    const QString script =
        createActivateWslPs1(fullPath(folder, enableFiles.marker), fullPath(folder, enableFiles.result));
    if (!runElevated(enableFiles, script))
        return false;
    bool enabled = false;
    if (!readWslStateFromFile(fullPath(folder, enableFiles.result), enabled)) {
        qDebug() << "[WSL activation] Unable to read wsl state from file.";
        return false;
    }
    return enabled;
}

bool Wsl2FlightMapperFactory::updateWslKernel()
{
    const QDir folder = scriptsFolder();
    if (!recreateScriptsFolder(folder))
        return false;
    const QString script =
        createUpdateWslPs1(fullPath(folder, updateFiles.marker), fullPath(folder, updateFiles.result));
    if (!runElevated(updateFiles, script))
        return false;
    // The update goes on in the elevated window after runElevated has returned, so its outcome is
    // polled. The longest wait is kernelUpdatePolls times the poll interval, plus the time the
    // checks take.
    for (int poll = 0; poll < Wsl2Waits::kernelUpdatePolls; ++poll) {
        if (!Wsl2MapperUtils::wslNeedsUpdate())
            return true;
        QThread::msleep(static_cast<unsigned long>(Wsl2Waits::ms(Wsl2Waits::KernelUpdatePoll)));
    }
    qDebug() << "[WSL updater] Unable to update WSL kernel.";
    return false;
}

// cmd.exe replaces %CD% with its working folder, so the launcher must be started in the folder
// that holds the script; executeScript sees to that, and fileName drops any path from scriptFile.
// The doubled quotes keep a path with spaces together as one argument, and -Verb RunAs brings up
// the Windows consent prompt.
QString Wsl2FlightMapperFactory::createElevationBat(const QString& scriptFile)
{
    const QString name = QFileInfo(scriptFile).fileName();
    return linesOf({QStringLiteral("PowerShell -NoProfile -ExecutionPolicy Unrestricted -Command \"& {Start-Process "
                                   "PowerShell -ArgumentList '-NoProfile -ExecutionPolicy Unrestricted -File "
                                   "\"\"%CD%\\")
                    + name + QStringLiteral("\"\"' -Verb RunAs}\";")});
}

// The state query stands last, so the result file is not created before both enabling commands
// have ended. Both commands are told not to restart the computer.
QString Wsl2FlightMapperFactory::createActivateWslPs1(const QString& adminFile, const QString& resultFile)
{
    return linesOf({markerLine(adminFile),
                    QStringLiteral("Enable-WindowsOptionalFeature -Online -NoRestart -FeatureName $(")
                        + quoted(QStringLiteral("VirtualMachinePlatform")) + QStringLiteral(", ")
                        + quoted(QStringLiteral("Microsoft-Windows-Subsystem-Linux")) + QStringLiteral(")"),
                    QStringLiteral("dism.exe /online /enable-feature /featurename:VirtualMachinePlatform /all "
                                   "/norestart"),
                    QStringLiteral("Get-WindowsOptionalFeature -Online -FeatureName Microsoft-Windows-Subsystem-Linux "
                                   "> ")
                        + quoted(resultFile)});
}

// The echo lines are for the user, who sees them in the elevated window. updateWslKernel judges
// success by wslNeedsUpdate, not by the text in outputFile.
QString Wsl2FlightMapperFactory::createUpdateWslPs1(const QString& adminFile, const QString& outputFile)
{
    return linesOf({markerLine(adminFile), echoLine(QString()), echoLine(QString()),
                    echoLine(QStringLiteral("     Lumeris is updating the mapping engine from the internet...")),
                    echoLine(QString()),
                    echoLine(QStringLiteral("  (This can take up to 1 minute depending on your internet connection)")),
                    QStringLiteral("wsl.exe --update > ") + quoted(outputFile)});
}

bool Wsl2FlightMapperFactory::writeScriptToFile(const QString& file, const QString& text)
{
    // A script cut short by a full disk would run half of its commands.
    WholeFileWriter out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&out);
        stream.setEncoding(QStringConverter::Utf8);
        // cmd.exe would take a byte-order mark for part of the first command.
        stream.setGenerateByteOrderMark(false);
        stream << text;
        // Without the flush, a write that fails late would not show in the status checked next.
        stream.flush();
        if (stream.status() == QTextStream::Ok && out.commit())
            return true;
    }
    qCWarning(vioMappingWsl2Log).noquote().nospace() << "Could not write " << file << ": " << out.errorString();
    return false;
}

// The finish timeout covers the launcher, not the elevated script. Exit codes other than
// NotStarted are not judged here; whether the script ran is left to the marker file.
bool Wsl2FlightMapperFactory::executeScript(const QDir& folder, const QString& batFile)
{
    ProcessOptions options;
    options.workingDirectory = folder.absolutePath();
    options.startTimeoutMs = Wsl2Waits::ms(Wsl2Waits::ScriptStart);
    options.finishTimeoutMs = Wsl2Waits::ms(Wsl2Waits::ScriptEnd);
    options.captureOutput = false;
    const ProcessResult result =
        ProcessRunner::run(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral(".\\") + batFile}, options);
    if (result.exitCode == ProcessResult::NotStarted) {
        qDebug() << "[WSL activation] Script start timed out.";
        return false;
    }
    if (result.timedOut) {
        qDebug() << "[WSL activation] Script execution timed out.";
        return false;
    }
    return true;
}

bool Wsl2FlightMapperFactory::isAdminRightsGranted(const QString& markerFile)
{
    for (int attempt = 1; attempt <= Wsl2Waits::adminMarkerTries; ++attempt) {
        if (QFile::exists(markerFile))
            return true;
        if (attempt < Wsl2Waits::adminMarkerTries)
            QThread::msleep(static_cast<unsigned long>(Wsl2Waits::ms(Wsl2Waits::FilePoll)));
    }
    return false;
}

// The return value says whether the file could be opened, and enabled what it said. A file without
// a State line gives true with enabled false.
bool Wsl2FlightMapperFactory::readWslStateFromFile(const QString& file, bool& enabled)
{
    enabled = false;
    QFile in(file);
    for (int attempt = 1; !in.open(QIODevice::ReadOnly); ++attempt) {
        if (attempt >= Wsl2Waits::resultFileTries)
            return false;
        QThread::msleep(static_cast<unsigned long>(Wsl2Waits::ms(Wsl2Waits::FilePoll)));
    }
    // A byte-order mark selects UTF-16 or UTF-8; without one the text is UTF-8.
    QTextStream stream(&in);
    // Windows PowerShell's > writes UTF-16 with such a mark, so the detection is needed to read
    // the script's output.
    stream.setEncoding(QStringConverter::Utf8);
    stream.setAutoDetectUnicode(true);
    QString line;
    while (stream.readLineInto(&line)) {
        if (!line.startsWith(QLatin1String("State")))
            continue;
        // The line "State : Enabled" splits into "State " and " Enabled"; the last part without
        // its spaces is "Enabled" and gives true, while "Disabled" gives false. With several State
        // lines the last one counts.
        QString state = line.split(QLatin1Char(':')).last();
        state.remove(QLatin1Char(' '));
        enabled = state == QLatin1String("Enabled");
    }
    return true;
}

} // namespace korv
