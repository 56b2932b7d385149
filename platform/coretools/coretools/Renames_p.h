#pragma once

#include <QByteArray>

namespace korv::Renames {

/// Renames `from` to `to` (native paths) without replacing anything that
/// stands at `to`: 0, or the errno (EEXIST when something is there). On a
/// file system without the no-replace rename, `to` is looked at first and
/// then renamed over.
int withoutReplacing(const QByteArray& from, const QByteArray& to);

} // namespace korv::Renames
