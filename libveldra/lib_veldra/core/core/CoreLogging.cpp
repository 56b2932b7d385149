/*
 * Defines lcCore, the logging category that writes under "core.default".
 */
#include "core/CoreLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcCore, "core.default")

} // namespace korv
