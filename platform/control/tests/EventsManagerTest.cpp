/*
 * Checks the event signal, the ignored empty identifier and the renewal of the instance. The tests
 * share the process-wide object, so each spy counts only what is emitted after it was attached.
 */
#include <control/EventsManager.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

using korv::EventsManager;

TEST(EventsManager, LogEmitsTheEventWithItsValue)
{
    QSignalSpy spy(EventsManager::get(), &EventsManager::eventToLog);
    EventsManager::get()->logEvent(QStringLiteral("open_flight"), QStringLiteral("true"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("open_flight"));
    EXPECT_EQ(spy.at(0).at(1).toStringList(), QStringList{QStringLiteral("true")});
}

TEST(EventsManager, EmptyIdentifierLogsNothing)
{
    QSignalSpy spy(EventsManager::get(), &EventsManager::eventToLog);
    EventsManager::get()->logEvent(QString(), QStringLiteral("x"));
    EXPECT_EQ(spy.count(), 0);
}

TEST(EventsManager, InstanceIsRecreatedAfterDeletion)
{
    EventsManager* first = EventsManager::get();
    EXPECT_EQ(EventsManager::provider(nullptr, nullptr), first);
    delete first;
    EventsManager* second = EventsManager::get();
    // Not compared with first: the new object may be given the same address as the deleted one.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(EventsManager::get(), second);
}
