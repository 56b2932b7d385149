/*
 * Lets the kernel refuse a taken target within the rename itself, and looks separately only after
 * EINVAL or ENOSYS.
 */
#include "coretools/Renames_p.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace korv::Renames {

int withoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int reason = errno;
    if (reason == EINVAL || reason == ENOSYS) {
        // A file system without the no-replace rename: checked, then renamed.
        struct stat there{};
        // `lstat` does not follow links, so even a link leading nowhere counts as taken.
        if (::lstat(to.constData(), &there) == 0)
            return EEXIST;
        reason = std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    return reason;
}

} // namespace korv::Renames
