/*
 * Defines the category object that the matching header only declares.
 */
#include "IngestLogging_p.h"

namespace korv {

Q_LOGGING_CATEGORY(lcIngest, "ingest.default")

} // namespace korv
