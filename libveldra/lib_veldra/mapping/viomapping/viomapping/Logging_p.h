#pragma once

#include <QLoggingCategory>

namespace korv {
Q_DECLARE_LOGGING_CATEGORY(vioMappingLog)
Q_DECLARE_LOGGING_CATEGORY(vioMappingDockerLog)
Q_DECLARE_LOGGING_CATEGORY(vioMappingWsl2Log)
} // namespace korv
