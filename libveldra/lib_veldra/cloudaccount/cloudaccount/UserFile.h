#pragma once

#include <cloudaccount/User.h>
#include <cloudaccount/cloudaccount_export.h>

#include <QString>

namespace korv {

/// The stored user: a compact JSON object {"email", "name", "uid"} (members
/// in that order, one line). The credentials are never written.
class CLOUDACCOUNT_EXPORT UserFile
{
public:
    UserFile() = delete;

    /// The largest user file read.
    static constexpr qint64 MaxFileSize = qint64(1) << 20;

    /// Reads uid, name and e-mail into `user` (missing members read as empty
    /// texts; the credentials are left alone). Answers whether the user is
    /// then valid; a file that cannot be read or is not JSON answers false
    /// and leaves the user untouched. Only a regular file of at most
    /// `MaxFileSize` bytes is read (`RegularFile`): a pipe or a device in its
    /// place answers false at once.
    static bool load(User& user, const QString& path);
    /// Writes the file whole or not at all; false when it could not be
    /// written (an earlier file then stays as it was). The file is its
    /// owner's alone (mode 0600), whatever the mode of an earlier one. It is
    /// written only where nothing is yet or a regular file stands (also
    /// behind a link, whose target is replaced): a pipe, a device or a link
    /// that leads nowhere is refused with a warning and left as it is.
    static bool save(const User& user, const QString& path);
};

} // namespace korv
