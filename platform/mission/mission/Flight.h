#pragma once

#include <mission/FlightDescriptor.h>
#include <mission/mission_export.h>

#include <robot/Robot.h>
#include <scenedata/Point.h>

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace korv {

class ISnapshotFeed;
class MapManager;
class PointOfInterestManager;
class VisualParameters;

/// An opened flight: its descriptor, points of interest, maps, the way its
/// trajectory is shown, and its robot data model once the log is loaded.
///
/// The flight neither owns its descriptor (the flights list does) nor, by
/// itself, its managers: whoever makes it usually makes it their parent. It
/// owns its visual parameters and its snapshot feed, which it hands to the
/// point-of-interest manager.
///
/// Loading (`FlightFile::loadFlight`) marks it loaded (`loadedChanged`) or
/// failed; a flight whose file failed to load is never saved over.
///
/// The request signals (`ask...`) carry what the models ask of the
/// application; the application's central object handles them.
class MISSION_EXPORT Flight : public QObject
{
    Q_OBJECT

public:
    /// Decides whether a point goes into an export; the flag asks for the
    /// time test. Registered as a meta-type.
    using PointFilter = std::function<bool(ColoredDataPoint&, bool)>;

    /// The folder, inside the flight's folder, of a map the drone built in
    /// flight.
    static const QString LiveMapFolderName;

    Flight(FlightDescriptor* descriptor, PointOfInterestManager* pois, MapManager* maps, QObject* parent = nullptr);
    ~Flight() override;

    FlightDescriptor* descriptor() const { return m_descriptor; }
    PointOfInterestManager* pois() const { return m_pois; }
    MapManager* maps() const { return m_maps; }
    VisualParameters* visualParameters() const { return m_visualParameters; }
    /// The feed the flight's snapshots take their frames from.
    ISnapshotFeed* snapshotFeed() const { return m_feed; }
    /// Replaces the snapshot feed (taken as child; the flight's own feed is
    /// deleted).
    void setSnapshotFeed(ISnapshotFeed* feed);

    /// The flight's robot data model, null until its log is loaded.
    Robot* robot() const { return m_robot; }
    /// Sets the robot (not taken over) and emits `robotChanged` on a change;
    /// the snapshot feed reads its readings from it and the trajectory
    /// colouring follows whether it holds radiation.
    void setRobot(Robot* robot);

    /// Adds the map the drone built in flight (the folder
    /// `LiveMapFolderName` beside the flight file), as a map that cannot be
    /// removed, when the flight was mapping and no such map is held yet.
    void importLiveMaps();
    bool poisImported() const { return m_poisImported; }
    void setPoisImported(bool imported);
    /// Once per flight (until `setPoisImported(false)`): makes one point of
    /// interest per point the drone recorded, at its log time.
    void importPointsOfInterestFromRobot();

    bool isLoaded() const { return m_loaded; }
    /// Whether loading the flight file failed.
    bool loadFailed() const { return m_loadFailed; }
    /// Records the outcome of a load; `loadedChanged` when `isLoaded` changes.
    void setLoadResult(bool loaded);

    /// A copy for an export that runs beside the opened flight: the
    /// descriptor, points of interest, maps and visual parameters copied,
    /// the robot copied, all children of the new flight, which is a child
    /// of `parent`.
    Flight* copyForExport(QObject* parent) const;

public slots:
    /// Raises `askMapflight` with this flight and the target path.
    void mapFlight(const QString& targetPath = QString());

signals:
    void robotChanged();
    void loadedChanged();
    void askCreateDocxReport(korv::Flight* flight, const QString& path);
    void askExportFilteredPoints(korv::Flight* flight, const QString& path, korv::Flight::PointFilter filter);
    void askExportPointsOfInterest(korv::Flight* flight, const QString& folder);
    void askExportRadValues(korv::Flight* flight, const QString& path);
    void askMapflight(korv::Flight* flight, const QString& targetPath);

private:
    QPointer<FlightDescriptor> m_descriptor;
    PointOfInterestManager* m_pois;
    MapManager* m_maps;
    VisualParameters* m_visualParameters;
    ISnapshotFeed* m_feed;
    QPointer<Robot> m_robot;
    bool m_poisImported = false;
    bool m_loaded = false;
    bool m_loadFailed = false;
};

} // namespace korv

Q_DECLARE_METATYPE(korv::Flight::PointFilter)
