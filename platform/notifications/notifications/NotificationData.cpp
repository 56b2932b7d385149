/*
 * Holds a notification's texts, level and time as a value without setters, so a copy in the
 * history changes only if it is assigned to.
 */
#include <notifications/NotificationData.h>

namespace korv {

NotificationData::NotificationData() = default;

NotificationData::NotificationData(const QString& title, const QString& message, Level level,
                                   const QDateTime& dateTime)
    : m_title(title), m_message(message), m_level(level), m_dateTime(dateTime)
{
}

QString NotificationData::title() const
{
    return m_title;
}

QString NotificationData::message() const
{
    return m_message;
}

NotificationData::Level NotificationData::level() const
{
    return m_level;
}

QDateTime NotificationData::dateTime() const
{
    return m_dateTime;
}

bool NotificationData::operator==(const NotificationData& other) const
{
    // The texts must match in case too. Date and time compare as instants, so the same moment
    // given in two time zones is equal.
    return m_title == other.m_title && m_message == other.m_message && m_level == other.m_level
        && m_dateTime == other.m_dateTime;
}

bool NotificationData::operator!=(const NotificationData& other) const
{
    return !(*this == other);
}

} // namespace korv
