#pragma once

#include <coretools/coretools_export.h>

#include <QString>

class QDir;

namespace korv {

/// Helpers for files and folders.
class CORETOOLS_EXPORT FilesUtils
{
public:
    FilesUtils() = delete;

    /// Creates the folder with every missing parent. Answers true when the
    /// folder exists afterwards (also when it existed before); false when it
    /// could not be made, for instance below a regular file, or when the path
    /// names an existing file that is not a folder.
    static bool ensureFolder(const QDir& folder);

    /// Checks a name that is about to become a file name inside a folder. A
    /// plain name is answered unchanged. A name that could leave its folder
    /// or is not a name at all is refused, and the answer is an empty text:
    /// an empty name, one holding "/" or "\", "." or "..", one that contains
    /// "..", or one that holds a control character (below U+0020, or U+007F).
    static QString validateName(const QString& name);
};

} // namespace korv
