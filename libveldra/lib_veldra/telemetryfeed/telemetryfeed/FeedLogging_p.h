/*
 * Declares the two logging categories for the feeds' sources to share.
 */
#pragma once

#include <QLoggingCategory>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(lcTelemetryKelnet)
Q_DECLARE_LOGGING_CATEGORY(lcTelemetryLog)

} // namespace korv
