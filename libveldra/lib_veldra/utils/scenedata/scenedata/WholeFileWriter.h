#pragma once

#include <QByteArray>
#include <QString>

namespace korv::detail {

/// Writes a file whole or not at all.
///
/// A new file or an existing regular file is written to a temporary file
/// beside it, which replaces it only once every byte has been written and
/// flushed: a failed write leaves the old file (or no file) behind. An
/// existing file that is not a regular file (a device such as /dev/full, a
/// pipe) cannot be replaced; it is written directly, and every byte written,
/// the flush and the close are checked.
class WholeFileWriter
{
public:
    enum Outcome {
        Written,
        OpenFailed,  ///< the file could not be opened for writing
        WriteFailed, ///< writing, flushing or replacing failed
    };

    static Outcome write(const QString& path, const QByteArray& bytes);
};

} // namespace korv::detail
