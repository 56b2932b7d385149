#pragma once

#include <telemetryfeed/telemetryfeed_export.h>

#include <QString>

namespace korv {

/// The kinds of flight log a feed of this library reads.
enum class FlightLogFormat {
    Unknown,   ///< neither kind (also: missing, unreadable, empty, not a regular file)
    PacketLog, ///< a recorded packet log, read by `KelnetLogFeed`
    Tarvo2Log, ///< a model-2 flight log in the log reader's container, read by `Tarvo2LogFeed`
};

/// The largest flight log the feeds read: the logs of the longest flights,
/// with room to spare.
constexpr qint64 MaxFlightLogSize = qint64(16) << 30;

/// Tells a flight log's kind by its content, whatever the file is called.
///
/// - A model-2 log starts with the log reader's container signature
///   (`LogDecoder::Magic`, "VLOG").
/// - A packet log is nothing but frames: it starts with a frame's start byte,
///   and its first frame decodes into a packet whose checksum holds. At most
///   what one frame may take (`kelnetqt::Wrapper::MaxFrameBytes`, escaped) is
///   read for that.
///
/// Anything else answers `Unknown`: a file that is missing, not a regular
/// file (a FIFO is never waited on, so nothing blocks; `RegularFile`), larger
/// than `MaxFlightLogSize`, unreadable or empty, or whose first frame is
/// damaged. Only the head of the file is read; the
/// answer says which reader to try, not that the whole file reads.
/// A file that cannot be opened gives the reason in `error`, when given.
TELEMETRYFEED_EXPORT FlightLogFormat detectFlightLogFormat(const QString& path, QString* error = nullptr);

} // namespace korv
