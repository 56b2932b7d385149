#pragma once

#include <QLoggingCategory>

namespace korv {

/// The library's one logging category, "ingest.default".
Q_DECLARE_LOGGING_CATEGORY(lcIngest)

} // namespace korv
