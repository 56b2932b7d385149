#pragma once

#include <tasks/Tasks.h>

#include <QString>

namespace korv {

class Robot;

/// The drone model of a flight, read on a worker of the thread pool from its
/// log, with the reader the log's content calls for (a packet log or the
/// older model's log, whatever the file is called), and from its thermal
/// frame metadata when a path is given; then moved to the application's
/// thread and returned (never null). Reports through a sub-task "Reading
/// flight log" of `info`, and marks `info` succeeded when the log was read,
/// else failed with the reason (the sub-task's text). Thermal metadata that
/// cannot be read is left out with a warning.
Robot* readDroneModel(const QString& logPath, const QString& thermalMetadataPath, const TaskInfoPtr& info);

} // namespace korv
