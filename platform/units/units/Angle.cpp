#include <units/Angle.h>

#include <cmath>

namespace korv {

namespace {
// Folds `value` into [low, low + width).
double fold(double value, double low, double width)
{
    double folded = std::fmod(value - low, width);
    if (folded < 0)
        folded += width;
    // Adding the width to a tiny negative remainder can round up to the width.
    if (folded >= width)
        folded = 0.0;
    return low + folded;
}
} // namespace

Angle Angle::normalize360() const
{
    if (!std::isfinite(value()))
        return *this;
    const double turn = Angle(360.0, deg, true).value(unit());
    return Angle(fold(value(), 0.0, turn), unit(), isValid());
}

Angle Angle::normalizeCustom(const Angle& min, const Angle& max) const
{
    const double low = min.value(unit());
    const double width = max.value(unit()) - low;
    if (!std::isfinite(value()) || !std::isfinite(low) || !std::isfinite(width) || !(width > 0))
        return *this;
    return Angle(fold(value(), low, width), unit(), isValid());
}

} // namespace korv
