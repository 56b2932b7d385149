#pragma once

#include <QString>

namespace korv::FileRemoval {

/// Whether nothing, not even a dangling link, is left at the path.
bool isGone(const QString& path);

/// Removes a path without following links: a link or a file is unlinked, a
/// folder is emptied depth first and removed. False when anything stayed
/// (what was removed meanwhile by someone else counts as removed).
bool removeWithoutFollowing(const QString& path);

} // namespace korv::FileRemoval
