#pragma once

#include <ingest/ingest_export.h>

#include <QString>
#include <QStringList>

namespace korv {

/// Whether paths that outside data names (a drone's logbook, a flight file)
/// stay inside the folders the import may touch.
///
/// A path is inside a folder when it is absolute, has no "." or ".."
/// segment, lies below the folder (never the folder itself), and, with
/// every symbolic link resolved as the system follows it (links to what does
/// not exist yet included, and the folder's own), still lies below the
/// folder: a link leading out counts as outside (`ConfinedFolder`).
class INGEST_EXPORT PathGuard
{
public:
    PathGuard() = delete;

    static bool isInside(const QString& path, const QString& folder);
    /// Inside at least one of the folders (empty folder texts are ignored).
    static bool isInsideAny(const QString& path, const QStringList& folders);
};

} // namespace korv
