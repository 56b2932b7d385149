#pragma once

#include <coretools/coretools_export.h>

#include <QString>
#include <QStringList>

namespace korv::FileRemoval {

/// Whether nothing, not even a dangling link, is left at the path.
CORETOOLS_EXPORT bool isGone(const QString& path);

/// Removes a path without following links: a link or a file is unlinked, a
/// folder is emptied depth first and removed. False when anything stayed
/// (what was removed meanwhile by someone else counts as removed); `error`,
/// when given, then says what stayed first and why ("<what>: <reason>").
/// For the program's own folders only (its partial copies, a storage it
/// clears): what a flight names goes through `removeNamed`.
CORETOOLS_EXPORT bool removeWithoutFollowing(const QString& path, QString* error = nullptr);

/// What `removeNamed` did.
struct Removal
{
    /// Every file named is gone.
    bool removed = true;
    /// Nothing named was deleted (when `removed` is false: the removal was
    /// refused before anything went).
    bool untouched = true;
    /// Each file that could not go, as "<path>: <the system's reason>".
    QStringList failures;
    /// The files named that are still there, in the order named.
    QStringList remaining;
};

/// Removes what a flight names, the same way wherever it lies (a drone's
/// storage, the library): only the files named, and a folder only when
/// that leaves it empty. All of the files go, or none.
///
/// - A file, a link (never what it leads to) or any other entry that is not
///   a folder is removed. A folder named is never emptied: once the files
///   went it is removed if it is empty, else it stays, which is no failure.
///   Folders go deepest first, so a caller may name a file's folders up to
///   where it wants them gone when they are left empty.
/// - All or none: first every file is moved aside, within its own folder
///   (so never across file systems), into a hidden folder made there
///   (".removing-" and six random characters); only once every one moved
///   are they deleted, with the hidden folders. A file that cannot be moved
///   (its folder read-only or not writable to this process, sticky and not
///   ours, something mounted on the file, an immutable file...) is named in
///   `failures` with the system's reason; the files that moved then go back
///   where they were, and nothing is deleted (`untouched`).
/// - Files are taken in the order named, to be moved and to be deleted: a
///   caller names last what must go last.
/// - Paths that are already gone count as removed.
///
/// A program killed between moving and deleting leaves the files moved so
/// far in the hidden folder beside their place: each removal first puts
/// back what one left in the folders of the paths it is given
/// (`putBackInterrupted`), before it looks at them.
CORETOOLS_EXPORT Removal removeNamed(const QStringList& paths);

/// Puts back what a removal that was killed left aside in `folder` (not
/// below it): each file in a hidden folder ".removing-" and six letters or
/// digits there returns to its name, unless something stands at that name
/// now (it then stays where it is, and a warning says where); the hidden
/// folder goes once it is empty. Only a folder that a removal could have
/// made is touched: a folder (not a link) of this process's user that holds
/// no folder, and that no removal of this process is using. Says in the
/// log, once for the folder, how many files were put back; answers that
/// number. A kill meanwhile leaves what the next call puts back.
CORETOOLS_EXPORT int putBackInterrupted(const QString& folder);

} // namespace korv::FileRemoval
