#pragma once

#include <QLoggingCategory>

namespace korv {
/// The library's category, "robot.default".
Q_DECLARE_LOGGING_CATEGORY(robotLog)
} // namespace korv
