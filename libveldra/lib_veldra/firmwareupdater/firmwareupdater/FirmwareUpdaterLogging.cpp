/*
 * Defines the logging category "firmwareupdater.default" that the module's messages go to.
 */
#include "FirmwareUpdaterLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcFirmwareUpdater, "firmwareupdater.default")

} // namespace korv
