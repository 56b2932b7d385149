#pragma once

#include <QLoggingCategory>

namespace korv {

/// The library's logging category, "scenedata.default".
Q_DECLARE_LOGGING_CATEGORY(sceneDataLog)

} // namespace korv
