/*
 * Reduces a flight's JSON by a round trip: the text is parsed, loaded into typed flight data,
 * edited in place and serialised again. Rounding passes through an integer, whose range limits the
 * scaled value. Nothing is kept between calls.
 */
#include "core/FlightLogbookFilter.h"

#include <logbookwire/FlightData.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <limits>

namespace korv {

QString FlightLogbookFilter::filterFlight(const QString& flightJson)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(flightJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};

    lgbk::FlightData data;
    // A valid text whose top level is an array gives an empty object here, hence a flight of
    // defaults rather than an empty text.
    data.fromJson(document.object());

    lgbk::FlightDescriptor& descriptor = data.editDescriptor();
    descriptor.editAssetName().reset();
    descriptor.editInspectionName().reset();
    descriptor.setFlightName(QString());
    if (descriptor.location().isPresent()) {
        lgbk::GeoPosition& location = descriptor.editLocation().editValue();
        location.setAltitude(static_cast<float>(roundValue(location.altitude(), -2)));
        location.setLatitude(roundValue(location.latitude(), 1));
        location.setLongitude(roundValue(location.longitude(), 1));
    }
    data.editStats().editRadiation().reset();

    document.setObject(data.toJson().toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

double FlightLogbookFilter::roundValue(double value, int power)
{
    const double factor = std::pow(10.0, power);
    const double scaled = value * factor;
    // The cast below drops the fraction, so a half is added away from zero first: 46.25 with power
    // 1 becomes 462.5, then 463, then 46.3.
    const double shifted = scaled >= 0 ? scaled + 0.5 : scaled - 0.5;
    // A plain conversion of a value outside the 32-bit range is undefined.
    std::int32_t truncated = 0;
    // NaN fails both range comparisons and would otherwise reach the cast.
    if (std::isnan(shifted))
        truncated = 0;
    else if (shifted >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        truncated = std::numeric_limits<std::int32_t>::max();
    else if (shifted <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        truncated = std::numeric_limits<std::int32_t>::min();
    else
        truncated = static_cast<std::int32_t>(shifted);
    return truncated / factor;
}

} // namespace korv
