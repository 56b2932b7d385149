#pragma once

#include <sys/stat.h>

namespace veldratest {

/// Whether /dev/full is the always-full character device. Tests that write
/// there check this first: where it is missing, a write as root would create
/// an ordinary file in /dev and every later write would succeed.
inline bool hasFullDevice()
{
    struct stat status{};
    return stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode);
}

} // namespace veldratest
