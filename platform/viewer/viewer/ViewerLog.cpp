#include "ViewerLog_p.h"

namespace korv {

Q_LOGGING_CATEGORY(viewerLog, "viewer.default")

} // namespace korv
