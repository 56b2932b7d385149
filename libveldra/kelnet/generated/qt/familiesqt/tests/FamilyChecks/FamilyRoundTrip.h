#pragma once

// Messages of a family through two protocol stacks joined by a byte pipe
// (the runtime's fixture kelnettest::TwoStacks): framed by one link, deframed
// by the other, decoded by the peer's family object.

#include <TwoStacks.h>

#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace familytest {

// Both stacks of the fixture with one object of family F each.
template <typename F>
struct Joined
{
    Joined()
    {
        stacks.app.dispatcher.addFamily(&app);
        stacks.drone.dispatcher.addFamily(&drone);
    }
    kelnettest::TwoStacks stacks;
    F app;
    F drone;
};

// Sends `value` from the drone's family with `send` and checks that the
// application's family emits `received` once with an equal record, from the
// drone, in one frame, and hands one record to the dispatcher.
template <typename F, typename R, typename Send, typename Signal>
void roundTrip(const R& value, Send send, Signal received)
{
    Joined<F> joined;
    QSignalSpy spy(&joined.app, received);
    QSignalSpy records(&joined.app, &kelnetqt::FamilyDispatcher::messageReceived);
    (joined.drone.*send)(value, kelnettest::Stack::PlainHeaderId, kelnetqt::Header::OverrideFunc());
    EXPECT_EQ(joined.stacks.droneToApp.size(), 1);
    EXPECT_EQ(records.count(), 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).template value<R>(), value);
    EXPECT_EQ(spy.at(0).at(1).template value<kelnetqt::Header>().source(), kelnettest::TwoStacks::DroneEndpoint);
}

} // namespace familytest
