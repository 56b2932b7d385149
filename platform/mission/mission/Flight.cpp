/*
 * Ties the parts of an opened flight together and keeps them in step as they arrive. The
 * constructor builds a snapshot feed from the descriptor's video files; the robot usually comes
 * later, and setting either the feed or the robot connects the two, so their order does not
 * matter. The imports then add what the drone recorded, each guarded against running twice. An
 * export works on a deep copy whose parts belong to the new flight.
 */
#include "Flight.h"

#include "FlightDescriptor.h"
#include "IPointOfInterest.h"
#include "MapManager.h"
#include "MissionLog_p.h"
#include "SnapshotFeed.h"
#include "VisualParameters.h"

#include <robot/Robot.h>

#include <QDir>
#include <QFileInfo>

namespace korv {

Q_LOGGING_CATEGORY(lcMission, "mission.default")

namespace {

// Registered under the spelling the signals use, so that a queued connection can find the type by
// name and carry a filter.
const int pointFilterType = qRegisterMetaType<Flight::PointFilter>("korv::Flight::PointFilter");

} // namespace

const QString Flight::LiveMapFolderName = QStringLiteral("live_map");

Flight::Flight(FlightDescriptor* descriptor, PointOfInterestManager* pois, MapManager* maps, QObject* parent)
    : QObject(parent), m_descriptor(descriptor), m_pois(pois), m_maps(maps),
      m_visualParameters(new VisualParameters(this)), m_feed(nullptr)
{
    Q_UNUSED(pointFilterType)
    auto* feed = new SnapshotFeed();
    if (descriptor) {
        feed->setVideoFiles(descriptor->flight().videoFilesPaths());
        feed->setThermalVideoFile(descriptor->flight().thermalVideoFilePath());
    }
    setSnapshotFeed(feed);
}

Flight::~Flight() = default;

void Flight::setSnapshotFeed(ISnapshotFeed* feed)
{
    if (feed == m_feed)
        return;
    delete m_feed;
    m_feed = feed;
    if (feed)
        feed->setParent(this);
    // A feed set after the robot still gets it here; other kinds of feed are given no robot.
    if (auto* real = qobject_cast<SnapshotFeed*>(feed))
        real->setRobot(m_robot);
    if (m_pois)
        m_pois->setSnapshotFeed(feed);
}

void Flight::setRobot(Robot* robot)
{
    if (robot == m_robot)
        return;
    m_robot = robot;
    if (auto* real = qobject_cast<SnapshotFeed*>(m_feed))
        real->setRobot(robot);
    // A null robot leaves the colouring as it was.
    if (robot)
        m_visualParameters->associateAutomatically(robot->hasRadiation());
    emit robotChanged();
}

void Flight::importLiveMaps()
{
    if (!m_descriptor || !m_maps || !m_descriptor->flight().isMapping())
        return;
    // The source set on the map below is what this test finds at the next call.
    for (const MapData* map : m_maps->maps()) {
        if (map->source() == MapData::Lvio)
            return;
    }
    const QString folder =
        QFileInfo(m_descriptor->flight().ekvoFilePath()).absoluteDir().filePath(LiveMapFolderName);
    // Without a robot the map gets a zero offset, and as a held map ends later calls early,
    // setting the robot afterwards does not correct it.
    const Time offset = m_robot ? m_robot->videoOffset() : Time(0, sec, true);
    MapData* map = MapManager::loadMapFolder(folder, offset, false);
    if (!map)
        return;
    map->setSource(MapData::Lvio);
    map->setRemovable(false);
    m_maps->add(map);
}

void Flight::setPoisImported(bool imported)
{
    m_poisImported = imported;
}

void Flight::importPointsOfInterestFromRobot()
{
    // Returning here leaves the flag unset, so a call made before the robot is there does not use
    // up the import.
    if (m_poisImported || !m_robot || !m_pois)
        return;
    const TimeData<TimeStamped>* recorded = m_robot->pointsOfInterest();
    for (int i = 0; i < recorded->size(); ++i)
        m_pois->addFromTime(this, recorded->at(i).timeStamp(), QString(), false, false, ColorMap::Grayscale);
    m_poisImported = true;
}

void Flight::setLoadResult(bool loaded)
{
    // Stored before the comparison: when a first load fails, `m_loaded` is already false and no
    // signal follows, yet `loadFailed` must turn true.
    m_loadFailed = !loaded;
    if (loaded == m_loaded)
        return;
    m_loaded = loaded;
    emit loadedChanged();
}

Flight* Flight::copyForExport(QObject* parent) const
{
    auto* descriptor = m_descriptor ? new FlightDescriptor(m_descriptor->flight()) : nullptr;
    auto* pois = new PointOfInterestManager();
    auto* maps = new MapManager();
    auto* flight = new Flight(descriptor, pois, maps, parent);
    if (descriptor)
        descriptor->setParent(flight);
    pois->setParent(flight);
    maps->setParent(flight);
    if (m_pois) {
        for (const IPointOfInterest* poi : m_pois->pois())
            pois->addPoi(poi->copy(nullptr));
    }
    if (m_maps) {
        for (const MapData* map : m_maps->maps())
            maps->add(map->copy(nullptr));
    }
    flight->m_visualParameters->assignFrom(*m_visualParameters);
    if (m_robot) {
        Robot* robot = qobject_cast<Robot*>(m_robot->copy());
        if (robot)
            robot->setParent(flight);
        flight->setRobot(robot);
    }
    // The recorded points are already among the copied ones; without this flag an import on the
    // copy would add them again.
    flight->m_poisImported = m_poisImported;
    flight->m_loaded = m_loaded;
    flight->m_loadFailed = m_loadFailed;
    return flight;
}

void Flight::mapFlight(const QString& targetPath)
{
    emit askMapflight(this, targetPath);
}

} // namespace korv
