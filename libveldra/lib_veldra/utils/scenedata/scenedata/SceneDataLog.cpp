/*
 * Holds the single definition of the category that the header declares.
 */
#include <scenedata/SceneDataLog.h>

namespace korv {

Q_LOGGING_CATEGORY(sceneDataLog, "scenedata.default")

} // namespace korv
