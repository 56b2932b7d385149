#pragma once

#include <viomapping/viomapping_export.h>

#include <units/Angle.h>
#include <units/Time.h>

#include <QString>

class QTextStream;

namespace korv {

/// One extracted video frame: its time since the camera started recording,
/// and, when known, the camera's tilt at that time, from which the band of
/// image rows to mask follows.
struct VIOMAPPING_EXPORT MaskedFrame
{
    MaskedFrame() = default;
    explicit MaskedFrame(const Time& timestamp);
    MaskedFrame(const Time& timestamp, const Angle& camTiltAngle);

    Time timestamp() const { return m_timestamp; }
    Angle camTiltAngle() const { return m_camTiltAngle; }
    bool hasMaskData() const { return m_hasMaskData; }

    /// The image's file name: the time in ns, rounded, cut to a multiple of
    /// 100000 ns, with ".png".
    QString frameFilename() const;
    /// The masked band of an image of the given height; 0, 0 masks nothing.
    void maskRows(int height, int& first, int& second) const;
    /// One line of camera0.csv (without the line end written by the caller).
    void write(int height, QTextStream& stream) const;

private:
    int servoAngleToRowNumber() const;

    Time m_timestamp;
    Angle m_camTiltAngle;
    bool m_hasMaskData = false;
};

} // namespace korv
