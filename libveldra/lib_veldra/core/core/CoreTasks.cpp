/*
 * Builds the code of the core's task templates once; the header's `extern template` lines stop
 * other sources from building it again.
 */
#include "core/CoreTasks.h"

namespace korv {

template class FuncTask<bool>;
template class FuncTask<Robot*>;
template class FuncTask<FlightDescriptorData>;
template class FuncTask<QList<FlightDescriptorData>>;
template class ConcurrentTask<bool>;
template class ConcurrentTask<Robot*>;
template class ConcurrentTask<FlightDescriptorData>;
template class ConcurrentTask<QList<FlightDescriptorData>>;

} // namespace korv
