#pragma once

#include <notifymodel/NotificationActionListModel.h>
#include <notifymodel/notifymodel_export.h>

#include <notifications/NotificationData.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class Notification;

/// One live notification as QML shows it: title, message, level and time of
/// day ("hh:mm:ss"), read from the notification at every read, and its
/// actions (a `NotificationActionListModel`, a child of this model, made at
/// construction from the actions the notification had then). `ack`
/// acknowledges the notification.
///
/// The notification is not owned and is held through a guarded pointer:
/// once it is gone the texts are empty, the level is `Information` and `ack`
/// does nothing.
class NOTIFYMODEL_EXPORT NotificationModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(Levels level READ level CONSTANT)
    Q_PROPERTY(QString date READ date CONSTANT)
    Q_PROPERTY(korv::NotificationActionListModel* actions READ actions CONSTANT)

public:
    /// The notification levels, with the numbers of the notifications
    /// library.
    enum Levels : int {
        Information = NotificationData::Information,
        Advisory = NotificationData::Advisory,
        Caution = NotificationData::Caution,
        Warning = NotificationData::Warning,
        Error = NotificationData::Error,
        Critical = NotificationData::Critical,
    };
    Q_ENUM(Levels)

    explicit NotificationModel(Notification* notification, QObject* parent = nullptr);
    ~NotificationModel() override;

    virtual const Notification* notification() const;
    virtual Notification* notification();

    QString title() const;
    QString message() const;
    Levels level() const;
    QString date() const;
    NotificationActionListModel* actions() const;

    Q_INVOKABLE void ack() const;

private:
    QPointer<Notification> m_notification;
    NotificationActionListModel* m_actions;
};

} // namespace korv
