#pragma once

#include <viomapping/viomapping_export.h>

#include <robot/Samples.h>

class QTextStream;

namespace korv {

/// Writes one line of imu0.csv: the time in ns (cut toward zero), the three
/// angular rates and the three accelerations with 8 decimals, then a line end.
VIOMAPPING_EXPORT void write(const Imu& sample, QTextStream& stream);

/// The sample between a and b at the fraction x: a for x <= 0, b for x >= 1,
/// otherwise time and each component linearly between them.
VIOMAPPING_EXPORT Imu interpolate(const Imu& a, const Imu& b, double x);

} // namespace korv
