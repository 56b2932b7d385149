#pragma once

#include <QLoggingCategory>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(settingsLog)

} // namespace korv
