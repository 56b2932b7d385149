#pragma once

#include <units/Time.h>

#include <QLoggingCategory>
#include <QString>

namespace korv {
Q_DECLARE_LOGGING_CATEGORY(vioMappingLog)
Q_DECLARE_LOGGING_CATEGORY(vioMappingDockerLog)
Q_DECLARE_LOGGING_CATEGORY(vioMappingWsl2Log)

namespace detail {
// A time as the front-end log writes it: six decimals and its unit.
inline QString timeText(const Time& t) { return t.toString(0, 6, true); }
} // namespace detail
} // namespace korv
