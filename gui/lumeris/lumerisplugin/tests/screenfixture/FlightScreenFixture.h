#pragma once

// Opened flights for the flight screens' QML tests, without the central
// object: each a `Flight` in a temporary folder with its own point and map
// managers and a drone of a chosen model, under a `FlightModel` as the
// factory would make it. QML reaches it as the context property
// `flightScreens` (installFlightScreenFixture).

#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace korv {

class FlightModel;

namespace screentest {

struct OpenedFlight;

class FlightScreenFixture : public QObject
{
    Q_OBJECT

public:
    explicit FlightScreenFixture(QObject* parent = nullptr);
    ~FlightScreenFixture() override;

    /// A new flight and its model (owned by the fixture until `clear`).
    /// Options, all optional:
    /// - "inspection", "name" (default "Flight"), "number": the mission fields;
    /// - "droneType": a `DroneSpecType` value (default Tarvo 3);
    /// - "durationSeconds": the flight's duration (none by default);
    /// - "radiation": the flight carries radiation data (default false);
    /// - "videoSeconds": the flight's video, made by ffmpeg, that long (10
    ///   frames per second, 160 x 90; none by default);
    /// - "missingLog", "missingVideo": names of a log and a video the flight
    ///   names in its folder, where there is no such file;
    /// - "pois": ids of points of interest, each with one snapshot
    ///   ("<id>-shot", no picture), taken at 0.5 s, 1.5 s, ... in order;
    /// - "poiSpacingSeconds": the time between two of those snapshots (1 s
    ///   by default);
    /// - "pictures": each of those snapshots has a small picture of its own
    ///   (default false), not taken from the video;
    /// - "recordedPois": the log times (seconds; anything else is a time the
    ///   log did not give) of the points of interest the drone recorded,
    ///   which restoring the flight's points brings back;
    /// - "maps": a list of maps, each {"name", "trajectories": [names],
    ///   "clouds": [names], "removable" (true), "lvio" (false)}; element
    ///   files are not read.
    Q_INVOKABLE korv::FlightModel* makeFlight(const QVariantMap& options = {});
    /// Adds a map (as in "maps" above) to the flight of a model made here.
    Q_INVOKABLE void addMap(korv::FlightModel* model, const QVariantMap& map);
    /// Destroys every flight made so far, models first.
    Q_INVOKABLE void clear();

    /// Whether any pixel of the 3 x 3 square at this position of the item's
    /// window (window coordinates) differs from the 3D view's background.
    Q_INVOKABLE bool sceneDrawnAt(QQuickItem* item, qreal x, qreal y) const;
    /// The PSNR (dB, ImageMagick's) between the part `rect` of the item's
    /// window (window coordinates) and ffmpeg's own frame of the video at
    /// `seconds`, both scaled down to 64 x 36; -1 when a tool fails.
    Q_INVOKABLE double videoPsnr(QQuickItem* item, const QRectF& rect, const QString& video, double seconds);

private:
    QTemporaryDir m_temp;
    std::vector<std::unique_ptr<OpenedFlight>> m_flights;
    int m_made = 0;
};

/// Publishes a fixture owned by the engine as `flightScreens`.
void installFlightScreenFixture(QQmlEngine* engine);

} // namespace screentest
} // namespace korv
