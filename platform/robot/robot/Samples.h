#pragma once

#include <scenedata/TimeStamped.h>

#include <units/Angle.h>
#include <units/Length.h>
#include <units/Radiation.h>
#include <units/Time.h>

#include <QImage>
#include <QQuaternion>
#include <QVector3D>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

/// The time-stamped samples of the robot data model. Each is a value type
/// built on `korv::TimeStamped`; a default sample has an invalid time and
/// default (invalid) measurements. Equality compares the time stamp (the units
/// library's equality: validity and value) and every field.
namespace korv {

/// One value of type T at one time (camera pitch and exposure, altitude and
/// yaw references).
template <typename T>
class TimeStampedData : public TimeStamped
{
public:
    TimeStampedData() = default;
    TimeStampedData(const Time& time, const T& value) : TimeStamped(time), m_value(value) {}

    const T& value() const { return m_value; }
    void setValue(const T& value) { m_value = value; }

    bool operator==(const TimeStampedData& other) const
    {
        return timeStamp() == other.timeStamp() && m_value == other.m_value;
    }
    bool operator!=(const TimeStampedData& other) const { return !(*this == other); }

private:
    T m_value{};
};

/// The drone's attitude: roll, pitch and yaw.
class Attitude : public TimeStamped
{
public:
    Attitude() = default;
    Attitude(const Time& time, const Angle& roll, const Angle& pitch, const Angle& yaw)
        : TimeStamped(time), m_roll(roll), m_pitch(pitch), m_yaw(yaw)
    {
    }

    const Angle& roll() const { return m_roll; }
    const Angle& pitch() const { return m_pitch; }
    const Angle& yaw() const { return m_yaw; }

    bool operator==(const Attitude& other) const
    {
        return timeStamp() == other.timeStamp() && m_roll == other.m_roll && m_pitch == other.m_pitch
            && m_yaw == other.m_yaw;
    }
    bool operator!=(const Attitude& other) const { return !(*this == other); }

private:
    Angle m_roll;
    Angle m_pitch;
    Angle m_yaw;
};

/// The drone's altitude.
class Altitude : public TimeStamped
{
public:
    Altitude() = default;
    Altitude(const Time& time, const Length& altitude) : TimeStamped(time), m_altitude(altitude) {}

    const Length& altitude() const { return m_altitude; }

    bool operator==(const Altitude& other) const
    {
        return timeStamp() == other.timeStamp() && m_altitude == other.m_altitude;
    }
    bool operator!=(const Altitude& other) const { return !(*this == other); }

private:
    Length m_altitude;
};

/// One inertial sample: the angular rate `gyro` and the acceleration `acc`,
/// each three single-precision floats, in the units of their source (the
/// mapping engine writes them on as they are). The mapping engine rewrites
/// the time stamps through `setTimeStamp`.
class Imu : public TimeStamped
{
public:
    Imu() = default;
    Imu(const Time& time, const QVector3D& gyro, const QVector3D& acc) : TimeStamped(time), m_gyro(gyro), m_acc(acc)
    {
    }

    const QVector3D& gyro() const { return m_gyro; }
    const QVector3D& acc() const { return m_acc; }

    /// Exact comparison of the floats (no fuzzy compare, unlike QVector3D's
    /// own operator).
    bool operator==(const Imu& other) const
    {
        return timeStamp() == other.timeStamp() && exactlyEqual(m_gyro, other.m_gyro)
            && exactlyEqual(m_acc, other.m_acc);
    }
    bool operator!=(const Imu& other) const { return !(*this == other); }

private:
    static bool exactlyEqual(const QVector3D& a, const QVector3D& b)
    {
        return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
    }

    QVector3D m_gyro;
    QVector3D m_acc;
};

/// The three angles of an orientation, in degrees (all valid): `yaw` about
/// the vertical axis z, then `pitch` about the new y axis, then `roll` about
/// the new x axis (the aerospace z-y-x order).
struct YawPitchRoll
{
    Angle yaw;
    Angle pitch;
    Angle roll;
};

/// A pose: the position (metres, single precision) and the orientation as a
/// quaternion (w, x, y, z). A default position is (0, 0, 0) with the identity
/// orientation.
class Position : public TimeStamped
{
public:
    /// The yaw, pitch and roll of an orientation (z-y-x order, see
    /// `YawPitchRoll`): yaw and roll in (-180°, 180°], pitch in [-90°, 90°].
    /// The quaternion is normalised first; a null quaternion reads as the
    /// identity (all three 0°). At a pitch of ±90° the split between yaw and
    /// roll is not unique; the formula's answer is kept.
    static YawPitchRoll toYawPitchRoll(const QQuaternion& orientation)
    {
        const QQuaternion q = orientation.isNull() ? QQuaternion() : orientation.normalized();
        const double w = q.scalar();
        const double x = q.x();
        const double y = q.y();
        const double z = q.z();
        const double yaw = std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (y * y + z * z));
        const double pitch = std::asin(std::clamp(2.0 * (w * y - z * x), -1.0, 1.0));
        const double roll = std::atan2(2.0 * (w * x + y * z), 1.0 - 2.0 * (x * x + y * y));
        return {Angle(yaw, rad, true).toUnit(deg), Angle(pitch, rad, true).toUnit(deg),
                Angle(roll, rad, true).toUnit(deg)};
    }

    Position() = default;
    Position(const Time& time, const QVector3D& position, const QQuaternion& orientation)
        : TimeStamped(time), m_position(position), m_orientation(orientation)
    {
    }

    const QVector3D& position() const { return m_position; }
    const QQuaternion& orientation() const { return m_orientation; }

    bool operator==(const Position& other) const
    {
        return timeStamp() == other.timeStamp() && m_position.x() == other.m_position.x()
            && m_position.y() == other.m_position.y() && m_position.z() == other.m_position.z()
            && m_orientation.scalar() == other.m_orientation.scalar() && m_orientation.x() == other.m_orientation.x()
            && m_orientation.y() == other.m_orientation.y() && m_orientation.z() == other.m_orientation.z();
    }
    bool operator!=(const Position& other) const { return !(*this == other); }

private:
    QVector3D m_position;
    QQuaternion m_orientation;
};

/// A distance measured by the camera's range sensor: the distance, its
/// standard deviation (`sigma`) and an accuracy class from 0 (unusable) to 3
/// (best).
class CameraRange : public TimeStamped
{
public:
    CameraRange() = default;
    CameraRange(const Time& time, const Length& distance, const Length& sigma, int accuracy)
        : TimeStamped(time), m_distance(distance), m_sigma(sigma), m_accuracy(accuracy)
    {
    }

    const Length& distance() const { return m_distance; }
    const Length& sigma() const { return m_sigma; }
    int accuracy() const { return m_accuracy; }

    bool operator==(const CameraRange& other) const
    {
        return timeStamp() == other.timeStamp() && m_distance == other.m_distance && m_sigma == other.m_sigma
            && m_accuracy == other.m_accuracy;
    }
    bool operator!=(const CameraRange& other) const { return !(*this == other); }

private:
    Length m_distance;
    Length m_sigma;
    int m_accuracy = 0;
};

/// One radiation measurement: the dose rate and the dose accumulated by the
/// sensor during its session. An invalid measurement keeps its (invalid)
/// values in the series.
class RadiationLevel : public TimeStamped
{
public:
    RadiationLevel() = default;
    RadiationLevel(const Time& time, const RadiationDoseRate& doseRate, const RadiationDose& accumulatedDose)
        : TimeStamped(time), m_doseRate(doseRate), m_accumulatedDose(accumulatedDose)
    {
    }

    const RadiationDoseRate& doseRate() const { return m_doseRate; }
    const RadiationDose& accumulatedDose() const { return m_accumulatedDose; }

    bool operator==(const RadiationLevel& other) const
    {
        return timeStamp() == other.timeStamp() && m_doseRate == other.m_doseRate
            && m_accumulatedDose == other.m_accumulatedDose;
    }
    bool operator!=(const RadiationLevel& other) const { return !(*this == other); }

private:
    RadiationDoseRate m_doseRate;
    RadiationDose m_accumulatedDose;
};

/// One video frame (the thermal camera's): its frame id and the image. The
/// image is shared with copies of the sample until one of them changes it.
class VideoFrame : public TimeStamped
{
public:
    VideoFrame() = default;
    VideoFrame(const Time& time, quint32 frameId, const QImage& image)
        : TimeStamped(time), m_frameId(frameId), m_image(image)
    {
    }

    quint32 frameId() const { return m_frameId; }
    const QImage& image() const { return m_image; }

    bool operator==(const VideoFrame& other) const
    {
        return timeStamp() == other.timeStamp() && m_frameId == other.m_frameId && m_image == other.m_image;
    }
    bool operator!=(const VideoFrame& other) const { return !(*this == other); }

private:
    quint32 m_frameId = 0;
    QImage m_image;
};

/// The time of one frame of the main camera's video: its frame index.
class VideoSync : public TimeStamped
{
public:
    VideoSync() = default;
    VideoSync(const Time& time, quint32 index) : TimeStamped(time), m_index(index) {}

    quint32 index() const { return m_index; }

    bool operator==(const VideoSync& other) const
    {
        return timeStamp() == other.timeStamp() && m_index == other.m_index;
    }
    bool operator!=(const VideoSync& other) const { return !(*this == other); }

private:
    quint32 m_index = 0;
};

} // namespace korv
