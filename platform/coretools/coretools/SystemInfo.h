#pragma once

#include <coretools/coretools_export.h>

#include <QString>

namespace korv {

/// What the application knows of the computer it runs on, read when the
/// object is made.
///
/// `windowsVersion` is the running Windows version as major.minor.build
/// ("10.0.19045"). This build does not run on Windows: the text is taken from
/// the environment variable VELDRA_WINDOWS_VERSION when it is set (tests and
/// demonstrations use it to stand for a given Windows), otherwise it is the
/// operating system's kernel version (`QSysInfo::kernelVersion`, such as
/// "6.1.0-18-amd64" on Linux), which no Windows check accepts.
class CORETOOLS_EXPORT SystemInfo
{
public:
    /// The environment variable that stands in for the Windows version.
    static constexpr const char* windowsVersionVariable = "VELDRA_WINDOWS_VERSION";

    SystemInfo();

    QString windowsVersion() const;

private:
    QString m_windowsVersion;
};

} // namespace korv
