#pragma once

#include <reporting/reporting_export.h>

#include <tasks/TaskInfo.h>

#include <QString>

namespace korv {

class Flight;

/// Writes a flight's radiation measurements as CSV.
///
/// The file is UTF-8 text, lines ending in "\n", fields separated by ",":
/// a header line "time_s,dose_rate_uSv_h,accumulated_dose_uSv", then one
/// line per measurement of the flight's robot, in the robot's order: the
/// measurement's time in seconds on the flight's clock, its dose rate in
/// µSv/h and its accumulated dose in µSv. Numbers are written in the C
/// locale with the fewest significant digits that read back to the same
/// double ("0.0268", "1e-07"); an invalid value is an empty field.
class REPORTING_EXPORT RadiationExporter
{
public:
    RadiationExporter() = delete;

    /// Writes the file whole or not at all (an older file at the path stays
    /// on failure), its lines going to the file a piece at a time as they
    /// are made. Fails, with the task's text set, for a null flight or a
    /// flight without a robot, an unwritable path or an abort request. A
    /// flight without measurements gives the header line alone.
    static bool exportRadiationFile(const QString& path, const Flight* flight, const TaskInfoPtr& info);
};

} // namespace korv
