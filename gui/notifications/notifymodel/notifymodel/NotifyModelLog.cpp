/*
 * Defines the logging category that the notification models write to.
 */
#include <notifymodel/NotifyModelLog_p.h>

namespace korv {
Q_LOGGING_CATEGORY(lcNotifyModel, "notifymodel.default")
}
