#pragma once

#include <notifications/Notification.h>
#include <notifications/NotificationData.h>
#include <notifications/notifications_export.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>

namespace korv {

/// Keeps the live notifications and the history of what was shown.
///
/// - `add` makes a notification live: it is listed by `notifications` (in
///   arrival order) and `notificationAdded` is emitted; then, when the
///   notification asks for it, its data is appended to `history` and
///   `notificationAddedToHistory` is emitted. A null notification, or one
///   already live, is ignored; one acknowledged before it arrives only goes
///   to the history.
/// - A live notification leaves when its time-out runs out (never for a
///   default-built time-out) or at once when it is acknowledged; the centre
///   emits `notificationRemoved` while it still holds the notification, then
///   drops its reference.
/// - The history keeps arrival order and only grows.
/// - `add` may be called from any thread: the notification (with its
///   actions) moves to the centre's thread and the adding happens there,
///   queued; so every signal comes from the centre's thread. A notification
///   added from another thread must not be used on that thread afterwards.
class NOTIFICATIONS_EXPORT NotificationCenter : public QObject
{
    Q_OBJECT

public:
    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    void add(const QSharedPointer<Notification>& notification);
    /// The live notifications, oldest first.
    QList<QSharedPointer<Notification>> notifications() const;
    /// The data of every notification recorded, oldest first.
    QList<NotificationData> history() const;

signals:
    void notificationAdded(korv::Notification* notification);
    void notificationRemoved(korv::Notification* notification);
    void notificationAddedToHistory(const korv::NotificationData& data);

private:
    void addHere(const QSharedPointer<Notification>& notification);
    void remove(Notification* notification);

    QList<QSharedPointer<Notification>> m_live;
    QList<NotificationData> m_history;
};

} // namespace korv
