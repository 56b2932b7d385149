#pragma once
// What a start-up probe has loaded: the shared libraries its process maps.

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace startupbench {

/// The shared libraries the lines of a /proc/<pid>/maps text name: each file
/// whose name holds ".so" (a library, versioned or not) counted once,
/// however many of its parts are mapped.
inline int librariesIn(std::FILE* maps)
{
    std::set<std::string> files;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        // address perms offset device inode [path]
        const char* path = std::strchr(line, '/');
        if (!path)
            continue;
        std::string name(path, std::strcspn(path, "\n"));
        const size_t slash = name.rfind('/');
        if (name.find(".so", slash) != std::string::npos)
            files.insert(name);
    }
    return int(files.size());
}

/// The shared libraries this process maps now; -1 when its map cannot be read.
/// At the start of main: those the dynamic loader brought before it.
inline int mappedLibraries()
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return -1;
    const int count = librariesIn(maps);
    std::fclose(maps);
    return count;
}

} // namespace startupbench
