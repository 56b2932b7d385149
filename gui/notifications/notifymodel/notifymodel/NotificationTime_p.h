#pragma once

#include <notifications/NotificationData.h>

#include <QString>

namespace korv {

/// The time of day of a notification as the models show it, "hh:mm:ss" as
/// its date and time hold it; empty for an invalid date and time.
inline QString notificationTime(const NotificationData& data)
{
    return data.dateTime().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace korv
