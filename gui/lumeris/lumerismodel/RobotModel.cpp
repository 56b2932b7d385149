/*
 * Presents one robot to the user interface: its identity and sensor limits, plus what its logs
 * held at a chosen video time. setRobot takes the robot and fills in what does not depend on the
 * time, such as thresholds, storages, flight totals and the chart's series. fetchData then takes
 * the player's time, turns it into log time, samples the logs there and stores the results in
 * members and child measurement models. Those child models are created once in the constructor and
 * updated in place, so a binding to one still holds after the robot changes.
 */
#include "RobotModel.h"

#include <robot/Identification.h>
#include <robot/RadiationSensor.h>
#include <robot/State.h>
#include <robot/Statistics.h>
#include <robot/Storage.h>

#include <cmath>

namespace korv {

namespace {

// A position model in m or ft, shown with exactly one decimal.
MetricImperialModel<LengthDimension>* positionModel(QObject* parent)
{
    // Shared by the three axes and the norm, so that all four are formatted alike.
    auto* model = new MetricImperialModel<LengthDimension>(Length(), m, ft, parent);
    model->setPrecision(1, 1, 1, 1);
    return model;
}

SimpleMeasurementModel<AngleDimension>* headingModel(QObject* parent)
{
    // No decimals here, where the position models above keep one.
    auto* model = new SimpleMeasurementModel<AngleDimension>(Angle(), deg, parent);
    model->setPrecision(0, 0);
    return model;
}

// The time shifted by the offset converted to its unit, valid only when both are.
Time shifted(const Time& t, const Time& offset, double sign)
{
    // The result keeps the unit of t: 30 s with an offset of 2 min gives 30 + 120 = 150 s, and a
    // sign of -1 turns 150 s back into 30 s.
    return Time(t.value() + sign * offset.value(t.unit()), t.unit(), t.isValid() && offset.isValid());
}

} // namespace

// Each child model has this object as its parent, which deletes it, and holds a default value
// until setRobot or fetchData supplies one. The flight duration gets seconds for both unit
// systems, as time has no imperial unit.
RobotModel::RobotModel(QObject* parent)
    : QObject(parent),
      m_cameraDistance(new MetricImperialModel<LengthDimension>(Length(), cm, in, this)),
      m_cameraPitch(new SimpleMeasurementModel<AngleDimension>(Angle(), deg, this)),
      m_cameraPositionX(positionModel(this)),
      m_cameraPositionY(positionModel(this)),
      m_cameraPositionZ(positionModel(this)),
      m_cameraPositionNorm(positionModel(this)),
      m_totalFlightDuration(new MetricImperialModel<TimeDimension>(Time(), sec, sec, this)),
      m_cameraHeading(headingModel(this)),
      m_radiationDoseRate(new RadiationDoseRateModel(RadiationDoseRate(), this)),
      m_radiationDose(new RadiationDoseModel(RadiationDose(), this)),
      m_radiationModel(new RadiationChartModel(this)),
      m_radiationSensorMin(new RadiationDoseRateModel(RadiationDoseRate(), this)),
      m_radiationSensorMax(new RadiationDoseRateModel(RadiationDoseRate(), this)),
      m_obcStorage(new StorageModel(this)),
      m_cameraStorage(new StorageModel(this))
{
}

RobotModel::~RobotModel() = default;

IRobot* RobotModel::robot() const { return m_robot; }

bool RobotModel::radiationAvailable() const { return m_robot && m_robot->hasRadiation(); }

QString RobotModel::robotId() const
{
    // Either the robot or its identification may be absent. The other getters that read the
    // identification use the same guard and then answer with an empty string, or with Unknown for
    // the type.
    const Identification* identification = m_robot ? m_robot->identification() : nullptr;
    return identification ? identification->robot().serialNumber() : QString();
}

DroneSpecType::Type RobotModel::robotType() const
{
    const Identification* identification = m_robot ? m_robot->identification() : nullptr;
    return identification ? identification->robotType() : DroneSpecType::Unknown;
}

QString RobotModel::radiationSensorType() const
{
    if (!m_robot)
        return QString();
    // Only the codes 1 to 3 have a name; any other code gives the same empty string as having no
    // robot.
    switch (m_robot->radiationSensor()->type()) {
    case 1:
        return tr("High");
    case 2:
        return tr("Mid");
    case 3:
        return tr("Low");
    default:
        return QString();
    }
}

QString RobotModel::firmwareVersion() const
{
    const Identification* identification = m_robot ? m_robot->identification() : nullptr;
    return identification ? identification->robot().firmwareVersion() : QString();
}

QString RobotModel::obcVersion() const
{
    const Identification* identification = m_robot ? m_robot->identification() : nullptr;
    return identification ? identification->obc().firmwareVersion() : QString();
}

QString RobotModel::avionicsVersion() const
{
    const Identification* identification = m_robot ? m_robot->identification() : nullptr;
    return identification ? identification->avionics().firmwareVersion() : QString();
}

// These getters hand out the child models themselves, still owned by this object, so a caller must
// not delete them.
MeasurementModel<LengthDimension>* RobotModel::cameraDistance() const { return m_cameraDistance; }
MeasurementModel<LengthDimension>* RobotModel::cameraPositionX() const { return m_cameraPositionX; }
MeasurementModel<LengthDimension>* RobotModel::cameraPositionY() const { return m_cameraPositionY; }
MeasurementModel<LengthDimension>* RobotModel::cameraPositionZ() const { return m_cameraPositionZ; }
MeasurementModel<LengthDimension>* RobotModel::cameraPositionNorm() const { return m_cameraPositionNorm; }
MeasurementModel<AngleDimension>* RobotModel::cameraPitch() const { return m_cameraPitch; }
MeasurementModel<AngleDimension>* RobotModel::cameraHeading() const { return m_cameraHeading; }
MeasurementModel<TimeDimension>* RobotModel::totalFlightDuration() const { return m_totalFlightDuration; }
MeasurementModel<RadiationDoseDimension>* RobotModel::radiationDose() const { return m_radiationDose; }
MeasurementModel<RadiationDoseRateDimension>* RobotModel::radiationDoseRate() const { return m_radiationDoseRate; }
MeasurementModel<RadiationDoseRateDimension>* RobotModel::radiationSensorMin() const { return m_radiationSensorMin; }
MeasurementModel<RadiationDoseRateDimension>* RobotModel::radiationSensorMax() const { return m_radiationSensorMax; }
quint64 RobotModel::totalFlightCount() const { return m_totalFlightCount; }
StorageModel* RobotModel::obcStorage() const { return m_obcStorage; }
StorageModel* RobotModel::cameraStorage() const { return m_cameraStorage; }
RadiationChartModel* RobotModel::radiationModel() const { return m_radiationModel; }

QVector3D RobotModel::cameraPosition() const { return m_cameraPosition; }
QQuaternion RobotModel::cameraOrientation() const { return m_cameraOrientation; }
QVector3D RobotModel::positionReference() const { return m_positionReference; }
QQuaternion RobotModel::orientationReference() const { return m_orientationReference; }
// Tells whether the thermal log held any frame at the last fetchData, which is worth checking
// before thermalMin and thermalMax are used.
bool RobotModel::hasThermalMinMax() const { return m_hasThermalMinMax; }
quint16 RobotModel::thermalMin() const { return m_thermalMin; }
quint16 RobotModel::thermalMax() const { return m_thermalMax; }
quint16 RobotModel::thermalVideoMin() const { return m_thermalVideoMin; }
quint16 RobotModel::thermalVideoMax() const { return m_thermalVideoMax; }

// Adds the robot's video offset; without a robot there is no offset to apply and the time comes
// back unchanged.
Time RobotModel::toLogTime(const Time& videoTime) const
{
    return m_robot ? shifted(videoTime, m_robot->videoOffset(), 1.0) : videoTime;
}

// Undoes toLogTime by subtracting the same offset.
Time RobotModel::fromLogTime(const Time& logTime) const
{
    return m_robot ? shifted(logTime, m_robot->videoOffset(), -1.0) : logTime;
}

void RobotModel::setRobot(IRobot* robot)
{
    // Setting the robot already held does nothing, so it does not reload the thresholds or totals
    // either.
    if (robot == m_robot)
        return;
    // Stored before the first signal, because handlers read the identity back through getters that
    // use this pointer.
    m_robot = robot;
    emit robotIdChanged();
    emit robotTypeChanged();
    emit firmwareVersionChanged();
    if (m_robot) {
        // The chart keeps a pointer to the robot's series, not a copy, so the series has to stay
        // alive while the chart shows it.
        m_radiationModel->setRadiationData(m_robot->radiationLevel(), m_robot->videoOffset());
        const RadiationSensor* sensor = m_robot->radiationSensor();
        m_radiationSensorMin->setValue(sensor->lowerThreshold());
        m_radiationSensorMax->setValue(sensor->upperThreshold());
        m_cameraStorage->setStorage(m_robot->storages()->editCamera());
        m_obcStorage->setStorage(m_robot->storages()->editObc());
        // The totals are read once here; fetchData does not refresh them.
        m_totalFlightDuration->setValue(m_robot->statistics()->totalFlightDuration());
        m_totalFlightCount = m_robot->statistics()->totalFlightCount();
    }
    // Comes last, so that after a robot is set a handler finds the chart, thresholds and storages
    // already filled.
    emit radiationAvailableChanged();
}

bool RobotModel::fetchData(const Time& currentVideoTime)
{
    // Without a robot the values of the previous fetch stay as they are, and the result tells the
    // caller that nothing was read.
    if (!m_robot)
        return false;
    // Converted once and used for every lookup below, so that all sampled values belong to the
    // same moment.
    const Time t = toLogTime(currentVideoTime);

    const TimeStampedData<Angle> pitch = sampleAt(*m_robot->cameraState()->pitch(), t, Nearest);
    const CameraRange range = sampleAt(*m_robot->cameraRange(), t, Nearest);
    const Position position = sampleAt(*m_robot->cameraPosition(), t, Nearest);
    const References* references = m_robot->references();
    // Looked up with Earlier, whereas the camera position uses Nearest, so the two records need
    // not carry the same time stamp.
    const Position reference = sampleAt(*references->mapPositionRef(), t, Earlier);
    // From here on the camera pose is relative to the map reference; the position as logged is not
    // stored.
    const Position relative = references->relativeToMapReference(position);

    const TimeData<ThermalFrameInfo>* thermal = m_robot->thermalFramesInfo();
    m_hasThermalMinMax = !thermal->isEmpty();
    const ThermalFrameInfo frame = sampleAt(*thermal, t, Earlier);
    m_thermalMin = frame.min();
    m_thermalMax = frame.max();
    // The video's thermal range is a property of the robot and is not sampled at t, unlike the
    // frame's range above.
    m_thermalVideoMin = m_robot->thermalVideoMin();
    m_thermalVideoMax = m_robot->thermalVideoMax();

    const RadiationLevel level = sampleAt(*m_robot->radiationLevel(), t, Nearest);

    m_cameraDistance->setValue(range.distance());
    m_cameraPitch->setValue(pitch.value());
    m_cameraPosition = relative.position();
    // The components are taken as metres, and the norm is the straight-line distance from the
    // origin of the relative position: 3, 4 and 12 give sqrt(9 + 16 + 144) = 13.
    const double x = m_cameraPosition.x();
    const double y = m_cameraPosition.y();
    const double z = m_cameraPosition.z();
    m_cameraPositionX->setValue(Length(x, m, true));
    m_cameraPositionY->setValue(Length(y, m, true));
    m_cameraPositionZ->setValue(Length(z, m, true));
    m_cameraPositionNorm->setValue(Length(std::sqrt(x * x + y * y + z * z), m, true));
    m_cameraOrientation = relative.orientation();
    // The heading is the yaw of the relative orientation, so it is measured against the map
    // reference.
    m_cameraHeading->setValue(Position::toYawPitchRoll(m_cameraOrientation).yaw.normalize360());
    m_radiationDoseRate->setValue(level.doseRate());
    m_radiationDose->setValue(level.accumulatedDose());

    // Stored in the same call as the relative pose, so that a reader who combines the two gets
    // values sampled for the same t.
    m_positionReference = reference.position();
    m_orientationReference = reference.orientation();
    return true;
}

} // namespace korv
