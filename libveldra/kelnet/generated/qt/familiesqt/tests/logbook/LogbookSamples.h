#pragma once

// Sample values of the logbook family shared by its tests, its JSON dump and
// its benchmark: flight data with every record and every optional present,
// built by walking the family's own definition text, so a field added to the
// definition is filled without touching this code.

#include <logbookwire/FlightData.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace logbooktest {

// A JSON object of the logbook record `name` with every field set to a
// value other than its default, every optional present and every list
// holding three elements (six cell voltages); a FlightData object holds
// `alerts` alerts.
QJsonObject filledObject(const QString& name, int alerts = 3);

// A flight data record read from filledObject("FlightData", alerts).
lgbk::FlightData fullFlightData(int alerts = 3);

// The compact JSON text of an object, as the logbook filter writes it.
QByteArray compact(const QJsonObject& object);

// The compact JSON text of a flight data text read and written back.
QByteArray rewritten(const QByteArray& text);

} // namespace logbooktest
