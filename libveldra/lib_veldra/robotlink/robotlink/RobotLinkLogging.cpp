/*
 * Defines the Qt logging categories, each with the name that filter rules match.
 */
#include "RobotLinkLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcRobotDetection, "robotlink.detection")
Q_LOGGING_CATEGORY(lcRobotCreation, "robotlink.creation")
Q_LOGGING_CATEGORY(lcRobotLink, "robotlink.default")

} // namespace korv
