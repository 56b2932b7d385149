/*
 * Defines the logging category shared by the analytics sources.
 */
#include "analytics/AnalyticsLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcAnalytics, "analytics.default")

} // namespace korv
