// QML tests of the notification models: the real QML engine shows the live
// and history lists in ListViews whose delegates read the models' role
// names, and the actions of a notification in a nested Repeater.
#include <veldraquicktest/QuickTestSupport.h>

#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>

#include <notifications/NotificationCenter.h>

#include <QQmlContext>
#include <QQmlEngine>

namespace {

/// Lets the QML side post notifications to the centre behind the models.
class NotificationSource : public QObject
{
    Q_OBJECT

public:
    NotificationSource(korv::NotificationCenter* centre, QObject* parent) : QObject(parent), m_centre(centre) {}

    /// Posts a notification that stays until acknowledged, with one action
    /// per identifier.
    Q_INVOKABLE void post(const QString& title, const QString& message, int level, const QStringList& actions)
    {
        const auto notification =
            korv::Notification::event(title, message, korv::NotificationData::Level(level), korv::Time(), true);
        for (const QString& identifier : actions)
            notification->addAction(identifier.toUpper(), identifier);
        m_centre->add(notification);
    }

private:
    korv::NotificationCenter* m_centre;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        auto* centre = new korv::NotificationCenter(engine);
        // One entry in the history before the models are made.
        centre->add(korv::Notification::event("Welcome", "", korv::NotificationData::Information, korv::Time(), true));
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("notificationSource"), new NotificationSource(centre, engine));
        context->setContextProperty(QStringLiteral("notifyList"), new korv::NotificationListModel(centre, engine));
        context->setContextProperty(QStringLiteral("notifyHistory"),
                                    new korv::NotificationHistoryModel(centre, engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(notifymodel_qml, Setup)

#include "NotifyModelQuickTest.moc"
