/*
 * Defines the logging categories its header declares.
 */
#include "updater/UpdaterLogging_p.h"

namespace korv {

// Qt's filter rules match the quoted names.
Q_LOGGING_CATEGORY(lcUpdateModule, "update.module")
Q_LOGGING_CATEGORY(lcUpdateAzure, "update.azure")

} // namespace korv
