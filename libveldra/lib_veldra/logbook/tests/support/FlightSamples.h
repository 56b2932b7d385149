#pragma once

#include <QString>

namespace korv::logbooktest {

/// A flight data JSON text of about `size` characters that names its flight, so
/// that a stored text can be checked against the uid it was stored under.
inline QString sampleFlightData(const QString& uid, int size)
{
    const QString head = QStringLiteral("{\"descriptor\":{\"uid\":\"%1\",\"flightName\":\"Essai \u00e9t\u00e9 \\\"B\\\"\"},\"pad\":\"").arg(uid);
    const QString tail = QStringLiteral("\"}");
    const int padding = qMax(0, size - int(head.size() + tail.size()));
    return head + QString(padding, QLatin1Char('x')) + tail;
}

} // namespace korv::logbooktest
