/*
 * Defines the logging category for this library's debug messages.
 */
#include "Logging_p.h"

namespace korv {
Q_LOGGING_CATEGORY(lcPoiViewModel, "poiviewmodel.default")
}
