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
