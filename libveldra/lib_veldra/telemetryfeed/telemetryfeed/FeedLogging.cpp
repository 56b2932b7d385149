/*
 * Defines the two logging categories the feeds' messages go through.
 */
#include "FeedLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcTelemetryKelnet, "telemetryfeed.kelnet")
Q_LOGGING_CATEGORY(lcTelemetryLog, "telemetryfeed.log")

} // namespace korv
