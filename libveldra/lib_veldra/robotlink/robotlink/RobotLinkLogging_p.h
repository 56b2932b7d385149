/*
 * Declares the logging categories so that several sources can log through them.
 */
#pragma once

#include <QLoggingCategory>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(lcRobotDetection)
Q_DECLARE_LOGGING_CATEGORY(lcRobotCreation)
Q_DECLARE_LOGGING_CATEGORY(lcRobotLink)

} // namespace korv
