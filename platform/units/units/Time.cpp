/*
 * Turns a time into text from its value in seconds, either as rounded words or as a clock
 * position.
 */
#include <units/Time.h>

#include <QStringList>

#include <cmath>

namespace korv {

QString Time::toString(int format) const
{
    const double seconds = value(sec);
    if (format == Duration) {
        const double magnitude = std::fabs(seconds);
        // No sign when the tenths round to zero: -0.04 s gives "0 s".
        const QString sign = seconds < 0 && std::round(magnitude * 10.0) != 0.0 ? QStringLiteral("-") : QString();
        // Tests the rounded tenths, so 59.96 s (600 tenths) goes on to become "1 min", not "60 s".
        if (std::round(magnitude * 10.0) < 600.0)
            return sign + Units::formatNumber(magnitude, 0, 1) + QStringLiteral(" s");
        const qint64 whole = qint64(std::llround(magnitude));
        QStringList parts;
        if (whole / 3600 > 0)
            parts << QStringLiteral("%1 h").arg(whole / 3600);
        if (whole / 60 % 60 > 0)
            parts << QStringLiteral("%1 min").arg(whole / 60 % 60);
        if (whole % 60 > 0)
            parts << QStringLiteral("%1 s").arg(whole % 60);
        return sign + parts.join(QLatin1Char(' '));
    }
    // Rounding before the split lets carries through: 59.9996 s becomes 60000 ms, "00:01:00.000".
    const qint64 totalMs = qint64(std::llround(seconds * 1000.0));
    const qint64 ms = totalMs < 0 ? -totalMs : totalMs;
    const QLatin1Char zero('0');
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(totalMs < 0 ? QStringLiteral("-") : QString())
        .arg(ms / 3600000, 2, 10, zero)
        .arg(ms / 60000 % 60, 2, 10, zero)
        .arg(ms / 1000 % 60, 2, 10, zero)
        .arg(ms % 1000, 3, 10, zero);
}

} // namespace korv
