#pragma once

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <core/UserManager.h>
#include <core/Veldra.h>

#include <analytics/AnalyticsDatabase.h>
#include <analytics/MixPanelApi.h>
#include <cloudaccount/LocalLoginClient.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace korv::coretest {

/// A notification as the user sees it.
struct PostedNotification
{
    QString title;
    QString message;
    QStringList actions;
};

/// The core's services for a test, real ones in a temporary folder: a flight
/// database (SQLite), local analytics with their database, the core
/// settings, the two flight lists, a notification centre with its notifier,
/// a scheduler (of the given capacity) whose queued tasks are collected, and
/// the flight manager over all of them. Mixed into a test fixture; call
/// `setUpServices` from its `SetUp`.
class CoreServices
{
protected:
    static constexpr int TaskWaitMs = 60000;

    explicit CoreServices(double capacity = 8.0) : m_scheduler(capacity) {}

    void setUpServices()
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path());
        m_databasePath = m_root.filePath(QStringLiteral("db/flights.sqlite"));
        m_database = std::make_unique<FlightDatabase>(m_databasePath);
        m_analyticsDatabase =
            std::make_unique<AnalyticsDatabase>(m_root.filePath(QStringLiteral("db/analytics.sqlite")));
        m_analytics = std::make_unique<MixPanelApi>(&m_network, QString(), QString(), 2, QStringLiteral("1.0"));
        m_analytics->setDatabase(m_analyticsDatabase.get());
        m_settings = std::make_unique<CoreSettings>(m_root.filePath(QStringLiteral("import")));
        makeManager();
        QObject::connect(&m_scheduler, &TaskScheduler::aboutToAddTask, &m_scheduler, [this](const TaskPtr& task) {
            m_tasks << task;
            // Connected after the operation's result handler, so it runs after it.
            QObject::connect(task.data(), &Task::finished, &m_scheduler,
                             [this, raw = task.data()] { m_ended.insert(raw); });
        });
    }

    /// The central object over the services, with the user manager of a
    /// local account: a logout closes the open flights through it.
    struct Accounts
    {
        explicit Accounts(CoreServices& services)
            : veldra(services.m_manager.get(), &services.m_scheduler, services.m_settings.get(), &services.m_center,
                     &services.m_network)
            , users(&client)
        {
            veldra.setNotifier(&services.m_notifier);
            users.setUserFilePath(services.m_root.filePath(QStringLiteral("data/user.dat")));
            veldra.setUserManager(&users);
        }

        Veldra veldra;
        LocalLoginClient client;
        UserManager users;
    };

    /// A new flight manager over the services (replacing the one held).
    void makeManager()
    {
        m_manager = std::make_unique<FlightManager>(&m_toImport, &m_flights, m_database.get(), &m_scheduler,
                                                    m_settings.get());
        m_manager->setNotifier(&m_notifier);
        m_manager->setAnalytics(m_analytics.get());
    }

    /// Starts the scheduler (tasks wait until then) and waits until every
    /// task queued so far has ended and its result handler has run (a
    /// task's information finishes on its worker; the task's `finished`
    /// reaches the main thread later, through the event loop).
    void runTasks()
    {
        m_scheduler.start();
        const QList<TaskPtr> tasks = m_tasks;
        for (const TaskPtr& task : tasks)
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_ended.contains(task.data()); }, TaskWaitMs))
                << task->info()->id().toStdString();
        QCoreApplication::processEvents();
    }

    /// The live notifications of the centre, oldest first.
    QList<PostedNotification> posted() const
    {
        QList<PostedNotification> all;
        for (const auto& notification : m_center.notifications()) {
            PostedNotification one{notification->data().title(), notification->data().message(), {}};
            for (const NotificationAction* action : notification->actions())
                one.actions << action->title();
            all << one;
        }
        return all;
    }

    QStringList postedTitles() const
    {
        QStringList titles;
        for (const PostedNotification& one : posted())
            titles << one.title;
        return titles;
    }

    QTemporaryDir m_dir;
    QDir m_root;
    QString m_databasePath;
    QNetworkAccessManager m_network;
    std::unique_ptr<FlightDatabase> m_database;
    std::unique_ptr<AnalyticsDatabase> m_analyticsDatabase;
    std::unique_ptr<MixPanelApi> m_analytics;
    std::unique_ptr<CoreSettings> m_settings;
    FlightDescriptorList m_toImport;
    FlightDescriptorList m_flights;
    NotificationCenter m_center;
    CoreNotifier m_notifier{&m_center};
    TaskScheduler m_scheduler;
    QList<TaskPtr> m_tasks;
    QSet<const Task*> m_ended;
    std::unique_ptr<FlightManager> m_manager;
};

} // namespace korv::coretest
