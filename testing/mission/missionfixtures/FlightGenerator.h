#pragma once

#include <robot/FlightDescriptorData.h>

#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korv {

class Flight;
class IFlightDatabase;
class Picture;

namespace missionfixtures {

/// The descriptor of the n-th generated flight in `root`: uuid, date,
/// mission fields, log and video paths in the folder "flight-<n>".
FlightDescriptorData generatedFlight(const QDir& root, int n);

/// Writes `count` flight folders under `root`, each with its flight file
/// (the envelope's fixture writer), and adds them to the database when one
/// is given. Answers how many were written.
int generateFlights(const QDir& root, int count, IFlightDatabase* database);

/// The "flight" member of a flight file holding one active map `id` (also
/// its name) in `folder` (relative to the flight's folder) with one point
/// cloud, `cloudFile` (relative too), named `cloudName`.
QJsonObject flightWithOneCloud(const QString& id, const QString& folder, const QString& cloudFile,
                               const QString& cloudName);

/// Gives the flight `pois` points of interest, each with `snapshots`
/// snapshots whose pictures are `pictureSize` pattern images with two
/// annotations (snapshots without a picture when the size is empty).
void fillFlight(Flight& flight, int pois, int snapshots, const QSize& pictureSize);

/// A picture of that size like a photograph: gradients and a grain that
/// changes from pixel to pixel, so that it compresses and decodes as slowly
/// as one (the same picture for the same size).
QImage photographLike(const QSize& size);

/// `count` pictures of `size` in one colour, each read from a PNG file of
/// its own in `folder` ("<stem>-<n>.png", copies of one written once), as an
/// opened flight reads its pictures: for tests of many large pictures. The
/// caller takes them; none when a file cannot be written or read.
QList<Picture*> picturesFromFiles(const QDir& folder, const QString& stem, int count, const QSize& size);

/// Writes at `path` a PNG file whose header declares a picture of `size`
/// (8-bit RGB) but that holds almost no pixels: a picture the image reader
/// refuses to decode whole when the size is large. False when it cannot be
/// written.
bool writePngHeaderOnly(const QString& path, const QSize& size);

/// Flight files far larger than flights are, of three kinds, for the tests
/// and hand runs of opening them: written as text straight to the file, so
/// writing one holds next to nothing in memory.
enum class LargeFlight
{
    /// 200,000 points of interest, each with a snapshot (about 48 MB).
    ManyPointsOfInterest,
    /// 200 MB of small objects in a member the flight does not know.
    SmallObjects,
    /// One point of interest whose comment is a text of 200 MB.
    OneText,
};

/// Writes the flight file of `data` (its flight file path) with a flight
/// part of that kind, at `scale` times its full size (1: as described
/// above). False, with `error` set, when the file cannot be written.
bool writeLargeFlight(const FlightDescriptorData& data, LargeFlight kind, double scale, QString* error);

} // namespace missionfixtures
} // namespace korv
