/*
 * Defines the logging categories shared by the cloud and login code.
 */
#include "cloudaccount/CloudLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcCloudAccount, "cloudaccount.default")
Q_LOGGING_CATEGORY(lcUserLogin, "userlogin.default")

} // namespace korv
