#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace veldratest {

/// Whether /dev/full is the always-full character device. Tests that write
/// there check this first: where it is missing, a write as root would create
/// an ordinary file in /dev and every later write would succeed.
inline bool hasFullDevice()
{
    struct stat status{};
    return stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode);
}

/// The system's memory devices by their minor numbers.
enum class MemoryDevice : unsigned { Null = 3, Zero = 5, Full = 7 };

/// Makes a device node of the test's own at `path` that behaves as the null,
/// zero or full device, for tests that write into a device (a writer that
/// wrongly replaces its target then replaces this node, never the system's)
/// or read one that never ends.
/// False where nodes cannot be made (not root, or inside a user namespace).
inline bool makeMemoryDevice(const char* path, MemoryDevice device)
{
    return mknod(path, S_IFCHR | 0666, makedev(1, static_cast<unsigned>(device))) == 0;
}

} // namespace veldratest
