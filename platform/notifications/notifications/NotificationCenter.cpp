/*
 * Brings each notification to the centre's own thread before `addHere` touches the live list or
 * the history, so both change on one thread. Acknowledgement and time-out both end in `remove`,
 * which does nothing for a notification that is no longer live, so the later of the two has no
 * effect.
 */
#include <notifications/NotificationCenter.h>

#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <limits>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcNotifications, "notifications.default")
}

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::add(const QSharedPointer<Notification>& notification)
{
    if (!notification)
        return;
    if (QThread::currentThread() == thread()) {
        addHere(notification);
        return;
    }
    // Hand the notification over to the centre's thread, then add it there.
    if (notification->thread() == QThread::currentThread())
        notification->moveToThread(thread());
    // The lambda's copy of the shared pointer keeps the notification alive until the centre's
    // event loop runs the call.
    QMetaObject::invokeMethod(this, [this, notification] { addHere(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::addHere(const QSharedPointer<Notification>& notification)
{
    // Only the live list is searched: a notification that has left can be added again, and is then
    // recorded again.
    if (m_live.contains(notification))
        return;
    const NotificationData data = notification->data();
    qCDebug(lcNotifications) << "Notification:" << data.title() << data.message() << data.level();
    const bool live = !notification->isAcked();
    if (live) {
        m_live.append(notification);
        Notification* raw = notification.data();
        connect(raw, &Notification::acknowledged, this, [this, raw] { remove(raw); });
        const Time timeout = notification->timeout();
        if (timeout.isValid()) {
            // The timer takes an int: 50 ms stays 50, a negative time becomes 0, and anything
            // above 2147483647 ms (about 24.8 days) is cut to that.
            const double ms = qBound(0.0, timeout.value(msec), double(std::numeric_limits<int>::max()));
            // Weak, so that a pending timer doesn't prolong the notification's life after an
            // acknowledgement.
            const QWeakPointer<Notification> weak = notification;
            QTimer::singleShot(int(ms), this, [this, weak] {
                if (const QSharedPointer<Notification> expired = weak.toStrongRef())
                    remove(expired.data());
            });
        }
        emit notificationAdded(raw);
    }
    if (notification->addToHistory()) {
        m_history.append(data);
        emit notificationAddedToHistory(data);
    }
}

void NotificationCenter::remove(Notification* notification)
{
    for (int i = 0; i < m_live.size(); ++i) {
        if (m_live.at(i).data() != notification)
            continue;
        // Keep the notification alive until the receivers are done with it.
        const QSharedPointer<Notification> held = m_live.takeAt(i);
        disconnect(notification, nullptr, this, nullptr);
        emit notificationRemoved(notification);
        return;
    }
}

QList<QSharedPointer<Notification>> NotificationCenter::notifications() const
{
    return m_live;
}

QList<NotificationData> NotificationCenter::history() const
{
    return m_history;
}

} // namespace korv
