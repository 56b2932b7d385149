// QML tests of the Notifications module over a real notification centre.
#include <veldraquicktest/QuickTestSupport.h>

#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>

#include <notifications/NotificationCenter.h>

#include <colorsmodel/PalettesManager.h>

#include <QQmlContext>
#include <QQmlEngine>

namespace {

/// Posts notifications to the centre behind the models and counts the
/// actions triggered.
class NotificationSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int triggered MEMBER m_triggered NOTIFY triggeredChanged)

public:
    NotificationSource(korv::NotificationCenter* centre, QObject* parent) : QObject(parent), m_centre(centre) {}

    Q_INVOKABLE void post(const QString& title, const QString& message, int level, const QStringList& actions)
    {
        // The level arrives from QML as a plain int and is cast without a range check, so a test
        // must pass a value of korv::NotificationData::Level.
        const auto notification =
            korv::Notification::event(title, message, korv::NotificationData::Level(level), korv::Time(), true);
        for (const QString& identifier : actions) {
            // One identifier supplies both arguments: "ack" gives "ACK" first and "ack" second.
            korv::NotificationAction* action = notification->addAction(identifier.toUpper(), identifier);
            // Passing this as context ends the connection when the source is destroyed, so the
            // lambda can't touch a dead counter.
            connect(action, &korv::NotificationAction::triggered, this, [this] {
                ++m_triggered;
                emit triggeredChanged();
            });
        }
        // Added last, so whatever reacts to the new notification finds its actions already
        // attached and counted.
        m_centre->add(notification);
    }
    Q_INVOKABLE void setDark(bool dark) { korv::PalettesManager::get()->setDark(dark); }

signals:
    void triggeredChanged();

private:
    korv::NotificationCenter* m_centre;
    // Exposed through MEMBER without READONLY, so QML can also assign it, for example back to 0
    // between tests.
    int m_triggered = 0;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        // The source and both models get this same centre, so one post() reaches the live and the
        // history list. The engine is the parent of all four objects and deletes them with itself.
        auto* centre = new korv::NotificationCenter(engine);
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("source"), new NotificationSource(centre, engine));
        context->setContextProperty(QStringLiteral("liveModel"), new korv::NotificationListModel(centre, engine));
        context->setContextProperty(QStringLiteral("historyModel"),
                                    new korv::NotificationHistoryModel(centre, engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(notifications_qml, Setup)

#include "NotificationsQuickTest.moc"
