/*
 * Defines the logging category that the plugin's warnings and debug lines use.
 */
#include "lumerisitems/LumerisPluginLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcLumerisPlugin, "lumerisplugin.default")

} // namespace korv
