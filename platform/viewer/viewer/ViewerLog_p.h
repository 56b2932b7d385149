#pragma once

#include <QLoggingCategory>

namespace korv {

/// The viewer library's logging category, "viewer.default".
Q_DECLARE_LOGGING_CATEGORY(viewerLog)

} // namespace korv
