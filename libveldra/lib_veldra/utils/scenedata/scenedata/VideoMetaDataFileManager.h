#pragma once

#include <scenedata/ThermalFrameInfo.h>
#include <scenedata/TimeData.h>
#include <scenedata/scenedata_export.h>

#include <QString>

namespace korv {

/// Reads and writes the thermal frame metadata file of a thermal video: no
/// header, one 12-byte little-endian record per frame until the end of the
/// file: the time in microseconds (unsigned 64-bit), then min and max
/// (unsigned 16-bit each).
///
/// `read` answers the records in file order; a missing or unreadable file
/// gives an empty series (with `error`, when given, saying why) and a
/// trailing partial record is dropped. The file is read only while it is a
/// regular file of at most `MaxFileSize` bytes (`RegularFile`): a pipe or a
/// device named as metadata reads as nothing, at once.
///
/// `write` writes the file whole or not at all and answers whether it did:
/// false when the file cannot be opened or written completely (an earlier
/// file then stays as it was), and false, writing nothing, when a time cannot
/// be stored (negative, not finite, or beyond the 64-bit field). Fractions of
/// a microsecond are dropped. Neither operation logs.
class SCENEDATA_EXPORT VideoMetaDataFileManager
{
public:
    VideoMetaDataFileManager() = delete;

    /// Over a day of frames at 60 a second.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;

    static TimeVector<ThermalFrameInfo> read(const QString& path, QString* error = nullptr);
    static bool write(const QString& path, const TimeVector<ThermalFrameInfo>& frames);
};

} // namespace korv
