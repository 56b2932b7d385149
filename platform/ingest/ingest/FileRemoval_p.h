#pragma once

#include <QString>

namespace korv::FileRemoval {

/// Whether nothing, not even a dangling link, is left at the path.
bool isGone(const QString& path);

/// Why this process cannot remove the path as `removeWithoutFollowing`
/// would (a folder with everything in it), as "<what>: <the system's
/// reason>" naming the first entry found that cannot go: its folder is
/// read-only or not writable to this process, or sticky and neither is
/// ours, or a folder to empty cannot be listed. Empty when nothing stands in
/// the way (or nothing is there). It cannot foresee every failure: a file
/// something is mounted on, or one that changes meanwhile, may still stay.
QString removalBlocker(const QString& path);

/// Removes a path without following links: a link or a file is unlinked, a
/// folder is emptied depth first and removed. False when anything stayed
/// (what was removed meanwhile by someone else counts as removed); `error`,
/// when given, then says what stayed first and why ("<what>: <reason>").
bool removeWithoutFollowing(const QString& path, QString* error = nullptr);

} // namespace korv::FileRemoval
