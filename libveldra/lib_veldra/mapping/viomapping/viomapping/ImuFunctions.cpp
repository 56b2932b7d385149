/*
 * Writes one IMU sample as a CSV line and blends two samples linearly; neither function keeps
 * state.
 */
#include "viomapping/ImuFunctions.h"

#include <QTextStream>

namespace korv {

void write(const Imu& sample, QTextStream& stream)
{
    const auto ns = static_cast<qint64>(sample.timeStamp().value(nsec));
    const QVector3D& g = sample.gyro();
    const QVector3D& a = sample.acc();
    // QString::number ignores the locale, so the decimal point never collides with the comma
    // between fields.
    const auto fixed = [](float value) { return QString::number(static_cast<double>(value), 'f', 8); };
    stream << ns << ',' << fixed(g.x()) << ',' << fixed(g.y()) << ',' << fixed(g.z()) << ',' << fixed(a.x()) << ','
           << fixed(a.y()) << ',' << fixed(a.z()) << '\n';
}

Imu interpolate(const Imu& a, const Imu& b, double x)
{
    if (x <= 0)
        return a;
    if (x >= 1)
        return b;
    const double ta = a.timeStamp().value(nsec);
    const double tb = b.timeStamp().value(nsec);
    // The blended time is valid only if both ends are. Between 10 ms and 20 ms, x = 0.25 gives
    // 12.5 ms.
    const Time t(ta + (tb - ta) * x, nsec, a.timeStamp().isValid() && b.timeStamp().isValid());
    const auto lerp = [x](const QVector3D& ca, const QVector3D& cb) {
        return QVector3D(static_cast<float>(ca.x() + (cb.x() - ca.x()) * x),
                         static_cast<float>(ca.y() + (cb.y() - ca.y()) * x),
                         static_cast<float>(ca.z() + (cb.z() - ca.z()) * x));
    };
    return Imu(t, lerp(a.gyro(), b.gyro()), lerp(a.acc(), b.acc()));
}

} // namespace korv
