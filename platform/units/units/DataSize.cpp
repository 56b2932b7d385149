/*
 * Picks the largest binary unit whose byte count the size's magnitude reaches, and formats the
 * size in it.
 */
#include <units/DataSize.h>

#include <cmath>

namespace korv {

const Unit<DataSizeDimension>* DataSize::bestUnit() const
{
    const double bytes = std::fabs(value(Byte));
    for (const auto* unit : {GB, MB, KB}) {
        // Data-size units have denominator 1, so the numerator alone is the byte count.
        if (bytes >= unit->numerator())
            return unit;
    }
    return Byte;
}

QString DataSize::toStringBestUnit(int precision, bool withUnit) const
{
    return toString(bestUnit(), 0, precision, withUnit);
}

} // namespace korv
