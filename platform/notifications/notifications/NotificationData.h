#pragma once

#include <notifications/notifications_export.h>

#include <QDateTime>
#include <QString>

namespace korv {

/// What a notification says: title, message, level and the date and time it
/// was made. A plain value; two are equal when all four are.
class NOTIFICATIONS_EXPORT NotificationData
{
public:
    /// How serious a notification is, from 0 to 5.
    enum Level : int {
        Information = 0,
        Advisory = 1,
        Caution = 2,
        Warning = 3,
        Error = 4,
        Critical = 5,
    };

    /// Empty texts, `Information`, an invalid date and time.
    NotificationData();
    NotificationData(const QString& title, const QString& message, Level level, const QDateTime& dateTime);

    QString title() const;
    QString message() const;
    Level level() const;
    QDateTime dateTime() const;

    bool operator==(const NotificationData& other) const;
    bool operator!=(const NotificationData& other) const;

private:
    QString m_title;
    QString m_message;
    Level m_level = Information;
    QDateTime m_dateTime;
};

} // namespace korv
