/*
 * Takes the version text once, at construction; a variable that is set but empty still wins over
 * the kernel version.
 */
#include <coretools/SystemInfo.h>

#include <QSysInfo>

namespace korv {

SystemInfo::SystemInfo()
    : m_windowsVersion(qEnvironmentVariableIsSet(windowsVersionVariable) ? qEnvironmentVariable(windowsVersionVariable)
                                                                         : QSysInfo::kernelVersion())
{
}

QString SystemInfo::windowsVersion() const
{
    return m_windowsVersion;
}

} // namespace korv
