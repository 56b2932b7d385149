#pragma once

#include <coretools/coretools_export.h>

#include <QString>

namespace korv {

/// The application's own version: the project's version as the build gives
/// it ("major.minor.patch"), split into its numbers.
class CORETOOLS_EXPORT AppInfo
{
public:
    static QString versionString();
    static int major();
    static int minor();
    static int patch();
};

} // namespace korv
