#pragma once

#include <robot/FlightInfo.h>
#include <robot/FlightLogbook.h>
#include <robot/Identification.h>
#include <robot/RadiationSensor.h>
#include <robot/Samples.h>
#include <robot/State.h>
#include <robot/Statistics.h>
#include <robot/Storage.h>
#include <robot/robot_export.h>

#include <scenedata/ThermalFrameInfo.h>
#include <scenedata/TimeData.h>

#include <units/Radiation.h>
#include <units/Time.h>

#include <QObject>

namespace korv {

/// The read-only view of a robot data model: everything known of one drone
/// or one recorded flight.
///
/// Every getter of `korv::Robot` returns a pointer to the robot's own part,
/// never null, valid as long as the robot lives; other implementations may
/// answer null for `identification`, so generic code tests it. Series are
/// `TimeData` views in the order their samples were appended (the feeds
/// append in time order; nothing sorts).
///
/// Threads: a robot belongs to one thread at a time, with no locks. It may be
/// built and filled on a loading worker and then moved whole to the main
/// thread (`QObject::moveToThread`, which takes its Qt children, the
/// identification, storages and flight logbook, along).
class ROBOT_EXPORT IRobot : public QObject
{
    Q_OBJECT
public:
    explicit IRobot(QObject* parent = nullptr);
    ~IRobot() override;

    /// The flight's information (start, names, number, duration).
    virtual const FlightInfo* flight() const = 0;
    /// The drone's model and components.
    virtual const Identification* identification() const = 0;
    /// The drone's lifetime counters.
    virtual const Statistics* statistics() const = 0;
    /// The onboard computer's and camera's storages.
    virtual const Storages* storages() const = 0;
    /// Attitude and altitude series.
    virtual const State* state() const = 0;
    /// The drone's pose over the flight.
    virtual const TimeData<Position>* position() const = 0;
    /// Altitude, yaw and position references.
    virtual const References* references() const = 0;
    /// The main camera's pitch and exposure series.
    virtual const CameraState* cameraState() const = 0;
    /// The main camera's pose over the flight (see
    /// `Robot::updateCameraPositionSource`).
    virtual const TimeData<Position>* cameraPosition() const = 0;
    /// The camera's range sensor readings.
    virtual const TimeData<CameraRange>* cameraRange() const = 0;
    /// The camera's inertial samples, in the drone's IMU time.
    virtual const TimeData<Imu>* cameraImu() const = 0;
    /// One sample per frame of the main camera's video.
    virtual const TimeData<VideoSync>* videoSync() const = 0;
    /// The thermal camera's frames (raw 16-bit thermal counts in RGB16 images).
    virtual const TimeData<VideoFrame>* thermalFrames() const = 0;
    /// Per thermal frame, its lowest and highest raw value.
    virtual const TimeData<ThermalFrameInfo>* thermalFramesInfo() const = 0;
    /// Whether `thermalVideoMin` and `thermalVideoMax` were measured.
    virtual bool hasThermalMinMax() const = 0;
    /// The lowest raw value of the thermal video (0 when not measured).
    virtual quint16 thermalVideoMin() const = 0;
    /// The highest raw value of the thermal video (65535 when not measured).
    virtual quint16 thermalVideoMax() const = 0;
    /// The log time at which the main camera's video starts.
    virtual Time videoOffset() const = 0;
    /// The log time at which the thermal video starts.
    virtual Time thermalOffset() const = 0;
    /// One time stamp per point of interest marked during the flight.
    virtual const TimeData<TimeStamped>* pointsOfInterest() const = 0;
    /// The radiation sensor the drone carries.
    virtual const RadiationSensor* radiationSensor() const = 0;
    /// The radiation measurements, valid or not.
    virtual const TimeData<RadiationLevel>* radiationLevel() const = 0;
    /// Whether at least one valid radiation measurement was recorded.
    virtual bool hasRadiation() const = 0;
    /// The dose the sensor accumulated over the flight.
    virtual RadiationDose cumulatedRadiationDose() const = 0;
    /// The drone's flight logbook.
    virtual const FlightLogbook* flightLogbook() const = 0;
    /// A deep copy without parent, owned by the caller.
    virtual IRobot* copy() const = 0;
};

} // namespace korv
