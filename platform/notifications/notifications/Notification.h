#pragma once

#include <notifications/NotificationData.h>
#include <notifications/notifications_export.h>

#include <units/Time.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace korv {

/// One action that a notification offers the user ("Relocate", "Open
/// flight"). Whoever makes the notification connects to `triggered`; the
/// user interface emits it when the user picks the action. The identifier
/// also names the action's icon.
class NOTIFICATIONS_EXPORT NotificationAction : public QObject
{
    Q_OBJECT

public:
    NotificationAction(const QString& title, const QString& identifier, QObject* parent = nullptr);
    ~NotificationAction() override;

    QString title() const;
    QString identifier() const;

signals:
    void triggered();

private:
    const QString m_title;
    const QString m_identifier;
};

/// A message for the user, shown while it is live in a `NotificationCenter`.
///
/// - `event` makes one: its data holds the title, message, level and the
///   current date and time. The time-out is how long it stays live once added
///   to a centre: a default-built (invalid) `Time` never expires; a valid one
///   removes it when it runs out (zero or less: at once). The last argument,
///   `addToHistory`, says whether the centre also records the notification's
///   data in its history when it is added.
/// - `addAction` adds an action (a child of the notification), listed by
///   `actions` in the order added.
/// - `setAcked(true)` acknowledges it: the centre removes it at once (and
///   `acknowledged` is emitted once). `setAcked(false)` only clears the flag.
class NOTIFICATIONS_EXPORT Notification : public QObject
{
    Q_OBJECT

public:
    ~Notification() override;

    static QSharedPointer<Notification> event(const QString& title, const QString& message,
                                              NotificationData::Level level, const Time& timeout, bool addToHistory);

    NotificationData data() const;
    Time timeout() const;
    bool addToHistory() const;

    QList<NotificationAction*> actions() const;
    NotificationAction* addAction(const QString& title, const QString& identifier);

    void setAcked(bool acked);
    bool isAcked() const;

signals:
    void acknowledged();

private:
    Notification(const NotificationData& data, const Time& timeout, bool addToHistory);

    const NotificationData m_data;
    const Time m_timeout;
    const bool m_addToHistory;
    bool m_acked = false;
    QList<NotificationAction*> m_actions;
};

} // namespace korv
