/*
 * Defines the logging category under which the item model warns.
 */
#include "lumerismodel/LumerisModelLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcLumerisModel, "lumerismodel.default")

} // namespace korv
