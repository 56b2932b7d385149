/*
 * Answers questions about WSL by running the wsl program and reading its exit code or its UTF-16
 * output. No state is kept between calls: a question starts a new process and blocks the calling
 * thread until it ends or its wait runs out. The listing functions share query and distroNames,
 * and the version searches build on them by parsing what follows the "trackforge-" prefix. A query
 * that fails counts as a plain no: no such distribution, no versions, no update needed.
 */
#include "wsl2/Wsl2MapperUtils.h"

#include "wsl2/Wsl2Waits.h"
#include "viomapping/Logging_p.h"

#include <coretools/SystemInfo.h>
#include <coretools/Versioning.h>
#include <processrunner/ProcessRunner.h>

#include <QDebug>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTcpSocket>

#include <algorithm>

namespace korv {

namespace {

// wsl writes UTF-16 to a pipe, and without a byte-order mark the decoder assumes the machine's own
// byte order.
QString decodeUtf16(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf16);
    return decoder.decode(bytes);
}

// Runs "wsl" with a query's arguments and its wait; false when it did not end
// in time (or did not run), the output otherwise.
bool query(const QStringList& arguments, QByteArray& output)
{
    const ProcessResult result =
        ProcessRunner::run(Wsl2MapperUtils::wsl2Program(), arguments, Wsl2Waits::ms(Wsl2Waits::WslQuery));
    if (result.timedOut || result.exitCode == ProcessResult::NotStarted)
        return false;
    // A non-zero exit code still counts as an answer.
    output = result.output;
    return true;
}

bool listHolds(const QStringList& arguments, const QString& name)
{
    QByteArray output;
    if (!query(arguments, output))
        return false;
    // Whole names are compared, so "trackforge-1.2.1" is not found in a list that holds just
    // "trackforge-1.2.10".
    return Wsl2MapperUtils::distroNames(output).contains(name);
}

} // namespace

QString Wsl2MapperUtils::wsl2Program()
{
    return QStringLiteral("wsl");
}

QString Wsl2MapperUtils::distroPrefixName()
{
    return QStringLiteral("trackforge-");
}

QString Wsl2MapperUtils::distroFullName(const QString& version)
{
    return distroPrefixName() + version;
}

QString Wsl2MapperUtils::distroFolderPath(const QString& version)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/wsl-distributions/") + distroFullName(version);
}

Wsl2MapperUtils::Wsl2Availability Wsl2MapperUtils::wsl2Availability()
{
    ProcessOptions options;
    options.captureOutput = false;
    const ProcessResult result =
        ProcessRunner::run(wsl2Program(), {QStringLiteral("--list"), QStringLiteral("--quiet")}, options);
    switch (result.exitCode) {
    case 0:
    case ProcessResult::Crashed:
        return wslNeedsUpdate() ? UpdateRequired : Available;
    case ProcessResult::NotStarted:
        return NotFound;
    default:
        return UnknownError;
    }
}

bool Wsl2MapperUtils::wslNeedsUpdate()
{
    const QVersionNumber windows = QVersionNumber::fromString(SystemInfo().windowsVersion());
    // Build 19040 and older answer false without running wsl; 19041 is the first that is asked.
    if (windows.segmentCount() < 3 || windows.segmentAt(2) <= 19040)
        return false;

    QByteArray output;
    if (!query({QStringLiteral("--status")}, output))
        return false;
    const QString text = decodeUtf16(output);
    qDebug() << "'wsl --status' output: ";
    qDebug() << text;

    const QStringList parts = text.split(QLatin1Char('\n'));
    // Text of three lines, each ended by a line feed, splits into four parts, the last one empty.
    // Anything shorter is taken as having no update hint.
    if (parts.size() < 4)
        return false;
    const QStringList lastThree = parts.mid(parts.size() - 3);
    // Both spellings are needed, as "wsl --update" does not occur within "wsl.exe --update".
    for (const QString& command : {QStringLiteral("wsl.exe --update"), QStringLiteral("wsl --update")}) {
        for (const QString& part : lastThree) {
            if (part.contains(command))
                return true;
        }
    }
    return false;
}

bool Wsl2MapperUtils::distroAvailability(const QString& name)
{
    return listHolds({QStringLiteral("--list"), QStringLiteral("--quiet")}, name);
}

bool Wsl2MapperUtils::isDistroRunning(const QString& name)
{
    return listHolds({QStringLiteral("--list"), QStringLiteral("--running"), QStringLiteral("--quiet")}, name);
}

bool Wsl2MapperUtils::stopDistro(const QString& name)
{
    if (!isDistroRunning(name))
        return true;
    // Starts above zero so that the first attempt is made; a positive exit code leads to another
    // try.
    int code = 1;
    for (int attempt = 0; attempt < Wsl2Waits::terminateAttempts && code > 0; ++attempt) {
        ProcessOptions options;
        options.captureOutput = false;
        code = ProcessRunner::run(wsl2Program(), {QStringLiteral("--terminate"), name}, options).exitCode;
    }
    return code <= 0;
}

QList<QVersionNumber> Wsl2MapperUtils::getInstalledMappingBackendVersions()
{
    QList<QVersionNumber> versions;
    QByteArray output;
    if (!query({QStringLiteral("--list"), QStringLiteral("--quiet")}, output))
        return versions;
    const QString prefix = distroPrefixName();
    for (const QString& name : distroNames(output)) {
        if (!name.startsWith(prefix))
            continue;
        const QString rest = name.mid(prefix.size());
        if (Versioning::isValidVersionString(rest))
            versions.append(Versioning::parseVersion(rest));
    }
    // Ascending by number, not by text, so 1.10.0 comes after 1.9.0; findLastInstalledVersion
    // relies on the newest being last.
    std::sort(versions.begin(), versions.end());
    return versions;
}

bool Wsl2MapperUtils::findLastInstalledVersion(QVersionNumber& version)
{
    const QList<QVersionNumber> versions = getInstalledMappingBackendVersions();
    if (versions.isEmpty())
        return false;
    version = versions.last();
    return true;
}

// Major and minor version must match, the rest is free: for 2.3.0, with 2.3.4 and 2.4.0 installed,
// the result is 2.3.4. The version is input as well as output: it is replaced just by a higher
// match, and a value passed in also makes the answer true. Pass an empty version to search afresh.
bool Wsl2MapperUtils::findLastCompatibleInstalledVersion(const QVersionNumber& compatibility,
                                                         QVersionNumber& version)
{
    for (const QVersionNumber& installed : getInstalledMappingBackendVersions()) {
        const bool compatible = installed.majorVersion() == compatibility.majorVersion()
                                && installed.minorVersion() == compatibility.minorVersion();
        if (compatible && installed > version)
            version = installed;
    }
    return version.segmentCount() > 0;
}

ushort Wsl2MapperUtils::freeNetworkPort()
{
    QTcpSocket socket;
    // Port 0 lets the system pick a free port. It has to be read before close, which releases it
    // for the server to use.
    socket.bind(QHostAddress::Any, 0, QAbstractSocket::ShareAddress);
    const ushort port = socket.localPort();
    socket.close();
    return port;
}

QStringList Wsl2MapperUtils::distroNames(const QByteArray& output)
{
    QStringList names;
    const QStringList lines = decodeUtf16(output).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        // trimmed does not remove null characters, and one left in a name would make the
        // comparison in listHolds fail.
        line.remove(QChar(0));
        line = line.trimmed();
        if (!line.isEmpty())
            names.append(line);
    }
    return names;
}

} // namespace korv
