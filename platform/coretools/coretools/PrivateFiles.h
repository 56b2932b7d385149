#pragma once

#include <coretools/coretools_export.h>

#include <QString>

namespace korv {

/// Files and folders that only their owner may read: where secrets rest.
///
/// - `secureFolder` makes the folder (with its missing parents) when needed
///   and gives it the mode 0700; with `subfolders`, every folder below it
///   that is not a symbolic link gets 0700 as well. A folder that is already
///   private is left as it is. A path that is a symbolic link is never
///   followed: it leads to a folder that is not the program's own, which
///   keeps its mode, as does everything below it (a warning says so).
/// - `secureFile` gives a file the mode 0600; a missing one is made empty
///   with that mode when `create` asks, so that what is written into it later
///   (a save through a temporary file keeps the mode of the file it replaces)
///   stays private. A symbolic link is not followed, and what is not a
///   regular file is left as it is without a word (the program reads and
///   writes its own files only as regular files, and its reader says why it
///   refuses one).
///
/// Each answers whether the path has its private mode afterwards; a failure
/// is logged with the system's text.
class CORETOOLS_EXPORT PrivateFiles
{
public:
    PrivateFiles() = delete;

    static bool secureFolder(const QString& path, bool subfolders);
    static bool secureFile(const QString& path, bool create);
};

} // namespace korv
