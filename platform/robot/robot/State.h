#pragma once

#include <robot/Samples.h>
#include <robot/robot_export.h>

#include <scenedata/TimeData.h>

namespace korv {

/// The drone's own state over the flight: attitude and altitude series.
class ROBOT_EXPORT State
{
public:
    const TimeData<Attitude>* attitude() const { return &m_attitude; }
    const TimeData<Altitude>* altitude() const { return &m_altitude; }

    /// The series themselves, never null.
    TimeVector<Attitude>* editAttitude() { return &m_attitude; }
    TimeVector<Altitude>* editAltitude() { return &m_altitude; }

private:
    TimeVector<Attitude> m_attitude;
    TimeVector<Altitude> m_altitude;
};

/// The references the drone flies by: its altitude and yaw references, and
/// the poses at which it placed itself on a map (position references).
class ROBOT_EXPORT References
{
public:
    const TimeData<TimeStampedData<Length>>* altitudeRef() const { return &m_altitudeRef; }
    const TimeData<TimeStampedData<Angle>>* yawRef() const { return &m_yawRef; }
    const TimeData<Position>* positionRef() const { return &m_positionRef; }
    /// The map references: the poses at which the drone placed itself on a
    /// map, in time order (the same series as `positionRef`). Each gives the
    /// map's origin and axes in the frame the drone's poses are written in.
    const TimeData<Position>* mapPositionRef() const { return &m_positionRef; }

    /// The pose expressed in the frame of the map reference in force at its
    /// time (the last reference at or before the pose's time stamp): with the
    /// reference's position r and orientation q, the position becomes
    /// q⁻¹·(p − r) and the orientation q⁻¹·o (q normalised first). With no
    /// reference in force (none yet, or an empty series) the reference is the
    /// identity and the pose comes back unchanged. The time stamp is kept.
    Position relativeToMapReference(const Position& pose) const;

    /// The series themselves, never null.
    TimeVector<TimeStampedData<Length>>* editAltitudeRef() { return &m_altitudeRef; }
    TimeVector<TimeStampedData<Angle>>* editYawRef() { return &m_yawRef; }
    /// Appends a position reference at the end of its series.
    void addPositionRef(const Position& reference) { m_positionRef.append(reference); }

private:
    TimeVector<TimeStampedData<Length>> m_altitudeRef;
    TimeVector<TimeStampedData<Angle>> m_yawRef;
    TimeVector<Position> m_positionRef;
};

/// The main camera's settings over the flight: its pitch (tilt) and its
/// exposure time.
class ROBOT_EXPORT CameraState
{
public:
    const TimeData<TimeStampedData<Angle>>* pitch() const { return &m_pitch; }
    const TimeData<TimeStampedData<Time>>* exposure() const { return &m_exposure; }

    /// The series themselves, never null.
    TimeVector<TimeStampedData<Angle>>* editPitch() { return &m_pitch; }
    TimeVector<TimeStampedData<Time>>* editExposure() { return &m_exposure; }

private:
    TimeVector<TimeStampedData<Angle>> m_pitch;
    TimeVector<TimeStampedData<Time>> m_exposure;
};

} // namespace korv
