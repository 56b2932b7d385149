#include "settings/SettingsLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(settingsLog, "settings.default")

} // namespace korv
