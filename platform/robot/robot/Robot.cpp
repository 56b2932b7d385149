/*
 * Keeps the data in members and hands out their addresses, const to readers and mutable to
 * writers, so both sides work on the same objects. Dose figures are worked out from a radiation
 * series at each call. The camera poses and the thermal range are stored results instead: they
 * change only when `updateCameraPositionSource` or `computeThermalVideoMinMax` runs, so each has
 * to run after its inputs are filled.
 */
#include "Robot.h"

#include <dronespec/DroneSpecDatabase.h>

#include <limits>

namespace korv {

// These members have the robot as their Qt parent and are still not deleted twice: members are
// destroyed before the QObject base, and a dying child takes itself off its parent's list.
Robot::Robot(QObject* parent)
    : IRobot(parent), m_identification(DroneSpecType::Unknown, this), m_storages(this), m_flightLogbook(this)
{
}

Robot::~Robot() = default;

const FlightInfo* Robot::flight() const { return &m_flight; }
const Identification* Robot::identification() const { return &m_identification; }
const Statistics* Robot::statistics() const { return &m_statistics; }
const Storages* Robot::storages() const { return &m_storages; }
const State* Robot::state() const { return &m_state; }
const TimeData<Position>* Robot::position() const { return &m_position; }
const References* Robot::references() const { return &m_references; }
const CameraState* Robot::cameraState() const { return &m_cameraState; }
const TimeData<Position>* Robot::cameraPosition() const { return &m_cameraPosition; }
const TimeData<CameraRange>* Robot::cameraRange() const { return &m_cameraRange; }
const TimeData<Imu>* Robot::cameraImu() const { return &m_cameraImu; }
const TimeData<VideoSync>* Robot::videoSync() const { return &m_videoSync; }
const TimeData<VideoFrame>* Robot::thermalFrames() const { return &m_thermalFrames; }
const TimeData<ThermalFrameInfo>* Robot::thermalFramesInfo() const { return &m_thermalFramesInfo; }
bool Robot::hasThermalMinMax() const { return m_hasThermalMinMax; }
quint16 Robot::thermalVideoMin() const { return m_thermalVideoMin; }
quint16 Robot::thermalVideoMax() const { return m_thermalVideoMax; }
Time Robot::videoOffset() const { return m_videoOffset; }
Time Robot::thermalOffset() const { return m_thermalOffset; }
const TimeData<TimeStamped>* Robot::pointsOfInterest() const { return &m_pointsOfInterest; }
const RadiationSensor* Robot::radiationSensor() const { return &m_radiationSensor; }
const TimeData<RadiationLevel>* Robot::radiationLevel() const { return &m_radiationLevel; }
bool Robot::hasRadiation() const { return m_hasRadiation; }
const FlightLogbook* Robot::flightLogbook() const { return &m_flightLogbook; }

// Searches from the end because the dose is a running total: the newest valid record already
// contains the earlier ones. With doses 2, 5 and an invalid one, the result is 5.
RadiationDose Robot::cumulatedRadiationDose() const
{
    for (int i = m_radiationLevel.size() - 1; i >= 0; --i) {
        const RadiationLevel level = m_radiationLevel.at(i);
        if (level.accumulatedDose().isValid())
            return level.accumulatedDose();
    }
    return RadiationDose();
}

namespace {

// The inclusive index range of the records between two log times, the ends
// taken in time order.
QPair<int, int> radiationWindow(const TimeData<RadiationLevel>& levels, const Time& start, const Time& end)
{
    return end < start ? levels.indexRange(end, start) : levels.indexRange(start, end);
}

// The dose rate of a valid record in µSv/h; `invalid` for any other record,
// so that the extreme searches never take it.
double doseRateKey(const RadiationLevel& level, double invalid)
{
    return level.doseRate().isValid() ? level.doseRate().value(uSvh) : invalid;
}

} // namespace

// Narrows the window from both sides to its first and last valid records, then subtracts. Doses of
// invalid, 3, 4 and 7.5 give 7.5 - 3 = 4.5. Invalid records between the two ends don't matter,
// since they are never read into the result.
RadiationDose Robot::cumulatedRadiationDose(const TimeData<RadiationLevel>& levels, const Time& start,
                                            const Time& end)
{
    const QPair<int, int> window = radiationWindow(levels, start, end);
    int first = window.first;
    while (first <= window.second && !levels.at(first).accumulatedDose().isValid())
        ++first;
    int last = window.second;
    // Stops at `first`, so a single valid record is both ends and gives 0.
    while (last >= first && !levels.at(last).accumulatedDose().isValid())
        --last;
    // True when the window was empty from the start or the first loop ran past its end.
    if (first > last)
        return RadiationDose();
    return levels.at(last).accumulatedDose() - levels.at(first).accumulatedDose();
}

RadiationLevel Robot::minRadiationDose(const TimeData<RadiationLevel>& levels, const Time& start, const Time& end)
{
    // Plus infinity loses to every finite rate in a search for the lowest.
    constexpr double invalid = std::numeric_limits<double>::infinity();
    const auto key = [](const RadiationLevel& level) { return doseRateKey(level, invalid); };
    return end < start ? levels.minimum(key, end, start) : levels.minimum(key, start, end);
}

RadiationLevel Robot::maxRadiationDose(const TimeData<RadiationLevel>& levels, const Time& start, const Time& end)
{
    // The sign is opposite to that in `minRadiationDose`: plus infinity would make an invalid
    // record win the search for the highest.
    constexpr double invalid = -std::numeric_limits<double>::infinity();
    const auto key = [](const RadiationLevel& level) { return doseRateKey(level, invalid); };
    return end < start ? levels.maximum(key, end, start) : levels.maximum(key, start, end);
}

// Copies member by member into a new robot, so a member added to the class has to be added here as
// well, or copies would silently keep its default.
Robot* Robot::copy() const
{
    auto* robot = new Robot;
    robot->m_flight = m_flight;
    robot->m_identification = m_identification;
    robot->m_statistics = m_statistics;
    // The storages are filled through their own `copyValuesFrom`, which leaves the new robot's
    // storage objects in place.
    robot->m_storages.editObc()->copyValuesFrom(*m_storages.obc());
    robot->m_storages.editCamera()->copyValuesFrom(*m_storages.camera());
    robot->m_state = m_state;
    robot->m_position = m_position;
    robot->m_references = m_references;
    robot->m_cameraState = m_cameraState;
    robot->m_cameraPosition = m_cameraPosition;
    robot->m_cameraRange = m_cameraRange;
    robot->m_cameraImu = m_cameraImu;
    robot->m_videoSync = m_videoSync;
    robot->m_thermalFrames = m_thermalFrames;
    robot->m_thermalFramesInfo = m_thermalFramesInfo;
    robot->m_hasThermalMinMax = m_hasThermalMinMax;
    robot->m_thermalVideoMin = m_thermalVideoMin;
    robot->m_thermalVideoMax = m_thermalVideoMax;
    robot->m_videoOffset = m_videoOffset;
    robot->m_thermalOffset = m_thermalOffset;
    robot->m_pointsOfInterest = m_pointsOfInterest;
    robot->m_radiationSensor = m_radiationSensor;
    robot->m_radiationLevel = m_radiationLevel;
    robot->m_hasRadiation = m_hasRadiation;
    robot->m_flightLogbook.copyValuesFrom(m_flightLogbook);
    return robot;
}

FlightInfo* Robot::editFlight() { return &m_flight; }
Identification* Robot::editIdentification() { return &m_identification; }
Statistics* Robot::editStatistics() { return &m_statistics; }
Storages* Robot::editStorages() { return &m_storages; }
State* Robot::editState() { return &m_state; }
TimeVector<Position>* Robot::editPosition() { return &m_position; }
References* Robot::editReferences() { return &m_references; }
CameraState* Robot::editCameraState() { return &m_cameraState; }
TimeVector<Imu>* Robot::editCameraImu() { return &m_cameraImu; }
TimeVector<CameraRange>* Robot::editCameraRange() { return &m_cameraRange; }
TimeVector<VideoSync>* Robot::editVideoSync() { return &m_videoSync; }
TimeVector<VideoFrame>* Robot::editThermalFrames() { return &m_thermalFrames; }
TimeVector<ThermalFrameInfo>* Robot::editThermalFramesInfo() { return &m_thermalFramesInfo; }
TimeVector<TimeStamped>* Robot::editPointsOfInterest() { return &m_pointsOfInterest; }
RadiationSensor* Robot::editRadiationSensor() { return &m_radiationSensor; }
TimeVector<RadiationLevel>* Robot::editRadiationLevel() { return &m_radiationLevel; }
FlightLogbook* Robot::editFlightLogbook() { return &m_flightLogbook; }

void Robot::setVideoOffset(const Time& offset) { m_videoOffset = offset; }
// The flag does not follow the series: appending to `m_radiationLevel` leaves it unchanged, so
// whoever fills the series has to set it.
void Robot::setHasRadiation(bool hasRadiation) { m_hasRadiation = hasRadiation; }

void Robot::updateCameraPositionSource()
{
    // Starts as the zero vector, which stays in use when the database has no entry for the type.
    QVector3D place;
    if (const DroneSpec* drone = DroneSpecDatabase::get(m_identification.robotType()))
        place = drone->cameraPositionOnRobot();
    TimeVector<Position> camera;
    // The camera's place is fixed relative to the drone, so it is turned by each pose's
    // orientation before being added. With the drone at (10, 0, 2), turned 90° about z, a place of
    // (0.1, 0, 0) becomes (0, 0.1, 0) and the camera is at (10, 0.1, 2).
    for (const Position& pose : m_position)
        camera.append(Position(pose.timeStamp(), pose.position() + pose.orientation().rotatedVector(place),
                               pose.orientation()));
    // Replaces the whole series, so running this again does not pile up samples.
    m_cameraPosition = camera;
}

void Robot::computeThermalVideoMinMax()
{
    // Without this early return an empty series would leave the search's starting values as the
    // range, with the minimum 65535 above the maximum 0.
    if (m_thermalFramesInfo.isEmpty()) {
        m_hasThermalMinMax = false;
        m_thermalVideoMin = 0;
        m_thermalVideoMax = 65535;
        return;
    }
    // Each search starts at the opposite end of the 16-bit range, so the first record replaces
    // both values or equals them. Records of 100 to 900 and 80 to 700 give 80 and 900.
    quint16 lowest = 65535;
    quint16 highest = 0;
    for (int i = 0; i < m_thermalFramesInfo.size(); ++i) {
        const ThermalFrameInfo info = m_thermalFramesInfo.at(i);
        lowest = qMin(lowest, info.min());
        highest = qMax(highest, info.max());
    }
    m_thermalVideoMin = lowest;
    m_thermalVideoMax = highest;
    m_hasThermalMinMax = true;
}

} // namespace korv
