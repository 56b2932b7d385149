#pragma once

#include <logreader/LogFile.h>
#include <logreader/logreader_export.h>

#include <tasks/TaskInfo.h>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <functional>

namespace korv {

/// Reads the older model's flight logs, in the container of this library
/// (all numbers little-endian):
///
///     magic "VLOG", format version (u16, = FormatVersion),
///     definition length (u32), definition (a UTF-8 JSON object),
///     group count (u32), then each group:
///         name length (u16), name (UTF-8), variable count (u32), then each variable:
///             name length (u16), name (UTF-8), element type (u8, LogVariable::ElementType),
///             elements per sample (u32), sample count (u32),
///             data (samples × elements × element size bytes, sample by sample).
///
/// The definition's members: "robot_id", "payload_id", "firmware_version",
/// "flight_name", "mission_name" (texts), "flight_number" (integer),
/// "start_time_ms" (milliseconds since the epoch) and, optionally,
/// "camera_imu_frequency_hz" (unsigned integer).
///
/// Every count is checked against the bytes left before anything is
/// allocated, so a forged count never reads past the file or asks for more
/// memory than the file holds. The maker's own model-2 log format is not
/// read.
class LOGREADER_EXPORT LogDecoder
{
public:
    static constexpr char Magic[4] = {'V', 'L', 'O', 'G'};
    static constexpr quint16 FormatVersion = 1;
    /// The most of a file's head that `readFileDef` reads.
    static constexpr qint64 MaxHeaderBytes = 1024 * 1024;
    /// The largest log read: it is read whole. Only regular files are read
    /// (`RegularFile`): a pipe or a device named as a log fails at once.
    static constexpr qint64 MaxFileSize = qint64(2) << 30;

    LogDecoder() = default;

    /// Parses the log at path: the log file, owned by the caller, or null.
    /// Reports progress (bytes read of the file's size) and records the
    /// task's outcome: success, or failure with a text. A null task is
    /// allowed.
    LogFile* parse(const QString& path, QSharedPointer<TaskInfo> task) const;

    /// Reads only the log's definition (what the log says of itself), from
    /// the head of the file: the groups are not read. False with `error` set
    /// when the file is not a log of this container or its head is damaged.
    static bool readFileDef(const QString& path, LogFileDef* def, QString* error = nullptr);

    /// Parses a log held in memory; null with `error` set when it does not
    /// read. `progress`, when set, is called with (bytes read, total).
    static LogFile* parseBytes(const QByteArray& bytes, QString* error = nullptr,
                               const std::function<void(qint64, qint64)>& progress = {});
};

} // namespace korv
