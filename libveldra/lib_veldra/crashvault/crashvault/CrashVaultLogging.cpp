/*
 * Defines the log category shared by the crash dump store and manager.
 */
#include "CrashVaultLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcCrashDumpDatabase, "crashdump.database")

} // namespace korv
