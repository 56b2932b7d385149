#pragma once

#include <robot/FlightDescriptorData.h>

#include <QDir>
#include <QString>

namespace korv {

class Flight;
class IFlightDatabase;

namespace missionfixtures {

/// The descriptor of the n-th generated flight in `root`: uuid, date,
/// mission fields, log and video paths in the folder "flight-<n>".
FlightDescriptorData generatedFlight(const QDir& root, int n);

/// Writes `count` flight folders under `root`, each with its flight file
/// (the envelope's fixture writer), and adds them to the database when one
/// is given. Answers how many were written.
int generateFlights(const QDir& root, int count, IFlightDatabase* database);

/// Gives the flight `pois` points of interest, each with `snapshots`
/// snapshots whose pictures are `pictureSize` pattern images with two
/// annotations (snapshots without a picture when the size is empty).
void fillFlight(Flight& flight, int pois, int snapshots, const QSize& pictureSize);

} // namespace missionfixtures
} // namespace korv
