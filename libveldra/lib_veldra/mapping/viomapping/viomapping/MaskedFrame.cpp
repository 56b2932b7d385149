/*
 * Derives a frame's image name from its time and its masked row band from the camera tilt, and
 * writes both as one line; a frame without tilt data gets the name alone.
 */
#include "viomapping/MaskedFrame.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace korv {

MaskedFrame::MaskedFrame(const Time& timestamp) : m_timestamp(timestamp) {}

MaskedFrame::MaskedFrame(const Time& timestamp, const Angle& camTiltAngle)
    : m_timestamp(timestamp), m_camTiltAngle(camTiltAngle), m_hasMaskData(true)
{
}

QString MaskedFrame::frameFilename() const
{
    // 1234567890 ns gives 1234500000.png.
    const auto ns = static_cast<qint64>(std::round(m_timestamp.value(nsec)));
    return QString::number(ns / 100000 * 100000) + QStringLiteral(".png");
}

int MaskedFrame::servoAngleToRowNumber() const
{
    if (!m_hasMaskData)
        return -1;
    // At 90 degrees p is 930.81, less 420 is 510.81, and a quarter of that rounds to row 128. The
    // clamps keep the result within 0 to 540.
    const double a = m_camTiltAngle.value(deg);
    double p = a > 0 ? 22.209 * a - 1068
                     : 6.4115e-5 * std::pow(a, 4) + 0.013073 * std::pow(a, 3) + 0.80053 * a * a + 45.225 * a + 2998.4;
    p = std::min(p, 3000.0);
    p = std::max(p, 0.0) - 420;
    p = std::min(p, 2160.0);
    p = std::max(p, 0.0) * 0.25;
    return static_cast<int>(std::round(p));
}

void MaskedFrame::maskRows(int height, int& first, int& second) const
{
    first = 0;
    second = 0;
    if (!m_hasMaskData)
        return;
    const int r = servoAngleToRowNumber();
    // A positive tilt masks from the top down to r, other tilts from r to the bottom; there, r at
    // or beyond the height leaves 0, 0.
    if (m_camTiltAngle.value(deg) > 0) {
        if (r > 0)
            second = std::min(r, height);
        return;
    }
    if (r <= 0) {
        second = height;
    } else if (r < height) {
        first = r;
        second = height;
    }
}

void MaskedFrame::write(int height, QTextStream& stream) const
{
    stream << frameFilename();
    if (!m_hasMaskData)
        return;
    int first = 0;
    int second = 0;
    maskRows(height, first, second);
    stream << ',' << first << ',' << second;
}

} // namespace korv
