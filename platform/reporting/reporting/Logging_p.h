/*
 * Declares the logging category `reportingLog`, which one source file must define.
 */
#pragma once

#include <QLoggingCategory>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(reportingLog)

} // namespace korv
