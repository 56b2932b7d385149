#pragma once

#include <core/core_export.h>

#include <concurrenttask/ConcurrentTask.h>
#include <concurrenttask/FuncTask.h>

#include <robot/FlightDescriptorData.h>
#include <robot/Robot.h>

#include <QList>

namespace korv {

/// The task types of the core's long operations, built once in the core
/// library:
/// - `bool`: deletions, exports, mapping steps;
/// - `Robot*`: opening a flight (the drone model read from its log, moved to
///   the main thread by the work function before it returns);
/// - `FlightDescriptorData`: one imported flight;
/// - `QList<FlightDescriptorData>`: the flights found on a drone.
using BoolTask = ConcurrentTask<bool>;
using RobotTask = ConcurrentTask<Robot*>;
using FlightDataTask = ConcurrentTask<FlightDescriptorData>;
using FlightDataListTask = ConcurrentTask<QList<FlightDescriptorData>>;

extern template class CORE_EXPORT FuncTask<bool>;
extern template class CORE_EXPORT FuncTask<Robot*>;
extern template class CORE_EXPORT FuncTask<FlightDescriptorData>;
extern template class CORE_EXPORT FuncTask<QList<FlightDescriptorData>>;
extern template class CORE_EXPORT ConcurrentTask<bool>;
extern template class CORE_EXPORT ConcurrentTask<Robot*>;
extern template class CORE_EXPORT ConcurrentTask<FlightDescriptorData>;
extern template class CORE_EXPORT ConcurrentTask<QList<FlightDescriptorData>>;

} // namespace korv
