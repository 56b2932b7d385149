/*
 * Gives the version from a literal that the build must define, parsed anew for each number. A
 * missing part reads as 0, so "1.4" has patch 0.
 */
#include <coretools/AppInfo.h>

#include <QVersionNumber>

#ifndef VELDRA_PROJECT_VERSION
#error "VELDRA_PROJECT_VERSION is set by the build"
#endif

namespace korv {

namespace {
QVersionNumber projectVersion()
{
    return QVersionNumber::fromString(QStringLiteral(VELDRA_PROJECT_VERSION));
}
} // namespace

QString AppInfo::versionString()
{
    return QStringLiteral(VELDRA_PROJECT_VERSION);
}

int AppInfo::major()
{
    return projectVersion().majorVersion();
}

int AppInfo::minor()
{
    return projectVersion().minorVersion();
}

int AppInfo::patch()
{
    return projectVersion().microVersion();
}

} // namespace korv
