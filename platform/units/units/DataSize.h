#pragma once

#include <units/Measurement.h>
#include <units/units_export.h>

namespace korv {

/// The units of data size. Bytes are the default unit; the larger units are
/// binary, as the drone reports them: a KB is 1024 bytes, an MB 1024 KB and
/// a GB 1024 MB.
extern UNITS_EXPORT const Unit<DataSizeDimension>* const Byte;
extern UNITS_EXPORT const Unit<DataSizeDimension>* const KB;
extern UNITS_EXPORT const Unit<DataSizeDimension>* const MB;
extern UNITS_EXPORT const Unit<DataSizeDimension>* const GB;

/// A data size: a `Measurement` of the data-size dimension (invalid when
/// default-constructed).
class UNITS_EXPORT DataSize : public Measurement<DataSizeDimension>
{
public:
    DataSize() = default;
    DataSize(double value, const Unit<DataSizeDimension>* unit, bool valid) : Measurement(value, unit, valid) {}
    DataSize(const Measurement<DataSizeDimension>& measurement) : Measurement(measurement) {}

    /// The largest unit among B, KB, MB and GB in which the size is at least
    /// 1 (bytes for sizes below 1 KB, zero and negative sizes by their
    /// magnitude).
    const Unit<DataSizeDimension>* bestUnit() const;
    /// The size as text in its best unit with at most `precision` decimals
    /// (trailing zeros dropped), then a space and the symbol when `withUnit`
    /// is true: 1536 bytes with (2, true) is "1.5 KB".
    QString toStringBestUnit(int precision, bool withUnit) const;
};

} // namespace korv
