#pragma once

#include <coretools/coretools_export.h>

#include <QDir>
#include <QString>

namespace korv {

/// A folder that paths must stay inside, symbolic links included.
///
/// `resolve` follows every symbolic link of a path the way the system does
/// when the path is opened or created: also a link whose target does not
/// exist yet (writing through it would create that target), and the folder's
/// own links (a folder reached through a link is still the same folder). A
/// link inside the folder that leads to another place inside is fine; one
/// that leads out is not.
///
/// The answer holds for the moment of the call, the folder's own links as
/// they were when it was made (the folder is walked once, not for each
/// path): a caller that writes uses the resolved path, so the system follows
/// no link the check did not see.
class CORETOOLS_EXPORT ConfinedFolder
{
public:
    /// Links a path may pass through before it counts as a loop (as Linux).
    static constexpr int MaxLinks = 40;

    explicit ConfinedFolder(const QString& folder);

    /// The folder as given, made absolute.
    const QDir& dir() const { return m_dir; }

    /// `path` (absolute, or relative to the folder) with every symbolic link
    /// in it resolved; the parts from the first missing one on are taken as
    /// written. Empty when the result is neither the folder nor inside it,
    /// or when its links loop.
    QString resolve(const QString& path) const;
    bool contains(const QString& path) const { return !resolve(path).isEmpty(); }

    /// Resolves the links of an absolute path wherever it leads; empty when
    /// its links loop or one of them cannot be read.
    static QString resolveLinks(const QString& absolutePath);

private:
    /// Walks `pending` (the parts still to walk, the next one last) from
    /// `walked`, a path that holds no link ("/a/b", empty for the root) and
    /// exists, resolving each link met.
    static QString walk(QString walked, QStringList pending);

    QDir m_dir;
    /// The folder as given, absolute and cleaned, with a trailing "/".
    QString m_folder;
    /// The folder with its links resolved, with a trailing "/".
    QString m_root;
    /// Whether the resolved folder existed when this was made: the paths
    /// inside it are then walked from it, not from the root again.
    bool m_rootExists = false;
};

} // namespace korv
