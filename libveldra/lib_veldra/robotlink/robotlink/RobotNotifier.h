#pragma once

#include <robotlink/robotlink_export.h>

#include <units/Time.h>

#include <QObject>

namespace korv {

class NotificationCenter;

/// How long the robot connection's notifications show: 20 s.
extern ROBOTLINK_EXPORT const Time DefaultNotificationTimeout;

/// Tells the user how the drone's storages were cleared, through the
/// notification centre (nothing without one).
class ROBOTLINK_EXPORT RobotNotifier : public QObject
{
    Q_OBJECT
public:
    explicit RobotNotifier(NotificationCenter* center, QObject* parent = nullptr);
    ~RobotNotifier() override;

    NotificationCenter* notificationCenter() const { return m_center; }

public Q_SLOTS:
    void notifyStorageCleared(bool success) const;

private:
    NotificationCenter* m_center;
};

} // namespace korv
