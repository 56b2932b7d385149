#pragma once

#include <QLoggingCategory>

namespace korv {
/// The library's category, "dronespec.default".
Q_DECLARE_LOGGING_CATEGORY(droneSpecLog)
} // namespace korv
