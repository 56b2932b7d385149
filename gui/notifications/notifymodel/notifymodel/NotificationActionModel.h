#pragma once

#include <notifymodel/notifymodel_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class NotificationAction;

/// One action of a notification as QML shows it: its title and its icon,
/// "qrc:/icons/<identifier>.png". `trigger` runs the action by emitting its
/// `triggered` signal.
///
/// The action is not owned and is held through a guarded pointer: once it is
/// gone, `title` and `icon` are empty and `trigger` does nothing.
class NOTIFYMODEL_EXPORT NotificationActionModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)

public:
    explicit NotificationActionModel(NotificationAction* action, QObject* parent = nullptr);
    ~NotificationActionModel() override;

    virtual const NotificationAction* action() const;
    virtual NotificationAction* action();

    QString title() const;
    QString icon() const;

    Q_INVOKABLE void trigger() const;

private:
    QPointer<NotificationAction> m_action;
};

} // namespace korv
