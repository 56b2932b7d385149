// The live feed against the scripted drone: the application's connection and
// the drone's protocol stack joined by a byte pipe, with the logbook stored
// in a real SQLite logbook database.

#include <connection/KelnetConnection.h>
#include <logbook/FlightLogbookDatabase.h>
#include <robot/FlightLogbook.h>
#include <robot/Robot.h>
#include <scripteddrone/ScriptedDrone.h>
#include <telemetryfeed/KelnetLiveFeed.h>

#include <TwoStacks.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <type_traits>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Endpoint ids. The drone's stack is built as {Logger, Local} and the connection as {Local,
// {Logger, Avionics}}, so the two ends mirror each other. No stack here is built for Avionics; the
// connection merely lists it as a second peer.
constexpr quint8 Local = 4;
constexpr quint8 Logger = 6;
constexpr quint8 Avionics = 2;

dronetest::Scenario scenarioOf(const QList<dronetest::Scenario::Flight>& flights)
{
    dronetest::Scenario scenario;
    scenario.flights = flights;
    return scenario;
}

// The name goes into the JSON unescaped, so it must hold no quote or backslash. It is what
// logbookNames() reads back, which lets a test tell by the name which copy of a flight reached the
// robot.
QString flightText(const QString& name)
{
    return QString(R"({"descriptor":{"flight_name":"%1"},"alerts":[]})").arg(name);
}

// The form in which a downloaded flight is stored. QJsonObject sorts its keys, so flightText("B")
// becomes {"alerts":[],"descriptor":{"flight_name":"B"}} and no longer equals the text the drone
// sent.
QString compact(const QString& json)
{
    return QString::fromUtf8(QJsonDocument::fromJson(json.toUtf8()).toJson(QJsonDocument::Compact));
}

// The drone: its own protocol stack on the logger endpoint, answering from a
// scenario, joined to the application's connection by a byte pipe.
class LiveFeed : public ::testing::Test
{
protected:
    LiveFeed() { join(connection); }

    // Bytes cross the pipe from the event loop, as datagrams do.
    void join(KelnetConnection& side)
    {
        // The null receiver cuts the drone's output from whichever connection was joined before,
        // so a test can call join() again with a second connection and have the answers go there.
        QObject::disconnect(&stack.link, &kelnetqt::Link::sendBytes, nullptr, nullptr);
        // Both ends live on one thread, where a default connection would run the answer inside the
        // call that sent the question. Queued, nothing moves until a test runs the event loop.
        QObject::connect(&side, &KelnetConnection::sendBytes, &stack.link, &kelnetqt::Link::bytesReceived,
                         Qt::QueuedConnection);
        QObject::connect(&stack.link, &kelnetqt::Link::sendBytes, &side, &KelnetConnection::bytesReceived,
                         Qt::QueuedConnection);
    }

    // Runs the event loop until the robot's logbook is complete.
    static bool waitForLogbook(const Robot& robot)
    {
        // A stalled download ends after 10 s with false instead of hanging the test. The state is
        // read once more after the loop, so a logbook completed in the last pass counts.
        QDeadlineTimer deadline(10000);
        while (!robot.flightLogbook()->isComplete() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return robot.flightLogbook()->isComplete();
    }

    QStringList logbookNames() const
    {
        QStringList names;
        for (const QJsonDocument& entry : robot.flightLogbook()->entries())
            names << entry.object().value("descriptor").toObject().value("flight_name").toString();
        return names;
    }

    // Declaration order matters: the database lives in the folder and the drone answers through
    // the stack's dispatcher, so both are built after what they use and destroyed before it.
    QTemporaryDir folder;
    FlightLogbookDatabase database{folder.filePath("logbook.sqlite")};
    Robot robot;
    kelnettest::Stack stack{Logger, Local};
    dronetest::ScriptedDrone drone{dronetest::Scenario(), &stack.dispatcher, Logger};
    KelnetConnection connection{Local, {Logger, Avionics}};
};

} // namespace

TEST_F(LiveFeed, EmptyDatabaseDownloadsEveryFlight)
{
    drone.setScenario(scenarioOf({{"a", 1, flightText("A")}, {"b", 3, flightText("B")}, {"c", 2, flightText("C")}}));
    KelnetLiveFeed feed(&robot, &connection, &database);
    ASSERT_TRUE(waitForLogbook(robot));
    EXPECT_EQ(feed.connection(), &connection);
    EXPECT_EQ(feed.logbookDatabase(), &database);
    EXPECT_EQ(drone.requests().flights, 3);
    EXPECT_EQ(logbookNames(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(robot.flightLogbook()->isComplete());
    const QHash<QString, int> stored = database.listFlights();
    EXPECT_EQ(stored, (QHash<QString, int>{{"a", 1}, {"b", 3}, {"c", 2}}));
    const IFlightLogbookDatabase::Flight b = database.getFlight("b");
    EXPECT_EQ(b.flightData, compact(flightText("B")));
    EXPECT_FALSE(b.uploaded);
}

TEST_F(LiveFeed, StoredFlightsAreNotDownloadedAgain)
{
    // Stored in the same version: taken from the database as stored, even
    // though the drone's copy differs. Stored older: downloaded and updated,
    // keeping its upload flag.
    ASSERT_TRUE(database.addFlight({"same", 3, flightText("stored same"), false}));
    ASSERT_TRUE(database.addFlight({"older", 2, flightText("stored older"), false}));
    ASSERT_TRUE(database.setFlightUploaded("older"));
    drone.setScenario(scenarioOf({{"same", 3, flightText("drone same")}, {"older", 3, flightText("drone older")},
                                  {"new", 1, flightText("drone new")}}));
    KelnetLiveFeed feed(&robot, &connection, &database);
    ASSERT_TRUE(waitForLogbook(robot));
    // Two requests for three listed flights: "older" (2 < 3) and "new" (not stored).
    EXPECT_EQ(drone.requests().flights, 2);
    EXPECT_EQ(logbookNames(), QStringList({"stored same", "drone older", "drone new"}));
    EXPECT_TRUE(robot.flightLogbook()->isComplete());

    const IFlightLogbookDatabase::Flight older = database.getFlight("older");
    EXPECT_EQ(older.version, 3);
    EXPECT_EQ(older.flightData, compact(flightText("drone older")));
    EXPECT_TRUE(older.uploaded) << "updateFlight keeps the upload flag";
    // Compared without compact(): addFlight() put this text in directly and it comes back
    // unchanged, key order included.
    EXPECT_EQ(database.getFlight("same").flightData, flightText("stored same"));
    EXPECT_EQ(database.getFlight("new").version, 1);
}

TEST_F(LiveFeed, DroneWithoutFlights)
{
    // The fixture's drone starts with a default scenario, which lists no flights; the empty list
    // alone completes the logbook.
    KelnetLiveFeed feed(&robot, &connection, &database);
    ASSERT_TRUE(waitForLogbook(robot));
    EXPECT_EQ(drone.requests().flightLists, 1);
    EXPECT_EQ(drone.requests().flights, 0);
    EXPECT_TRUE(robot.flightLogbook()->entries().isEmpty());
    EXPECT_TRUE(robot.flightLogbook()->isComplete());
}

TEST_F(LiveFeed, InvalidJsonIsSkippedAndOfferedAgain)
{
    // "bad" cannot be parsed, yet the logbook must still complete, or waitForLogbook() would run
    // into its deadline.
    drone.setScenario(scenarioOf({{"bad", 1, "{not json"}, {"good", 1, flightText("G")}}));
    {
        KelnetLiveFeed feed(&robot, &connection, &database);
        ASSERT_TRUE(waitForLogbook(robot));
        EXPECT_EQ(logbookNames(), QStringList({"G"}));
        EXPECT_TRUE(robot.flightLogbook()->isComplete());
    }
    EXPECT_FALSE(database.getFlight("bad").isValid());
    EXPECT_EQ(database.listFlights().keys(), QStringList({"good"}));

    // The next download asks for it again, and only for it.
    Robot next;
    KelnetConnection again(Local, {Logger, Avionics});
    join(again);
    // The drone's counters run on over both downloads, so the second is measured by the
    // difference. "good" is stored at version 1 as listed, which leaves one request.
    const int before = drone.requests().flights;
    KelnetLiveFeed feed(&next, &again, &database);
    ASSERT_TRUE(waitForLogbook(next));
    EXPECT_EQ(drone.requests().flights - before, 1);
    EXPECT_TRUE(next.flightLogbook()->isComplete());
}

TEST_F(LiveFeed, WithoutDatabaseEveryFlightReachesTheRobot)
{
    drone.setScenario(scenarioOf({{"a", 1, flightText("A")}, {"b", 2, flightText("B")}}));
    KelnetLiveFeed feed(&robot, &connection, nullptr);
    ASSERT_TRUE(waitForLogbook(robot));
    EXPECT_EQ(drone.requests().flights, 2);
    EXPECT_EQ(logbookNames(), QStringList({"A", "B"}));
    EXPECT_TRUE(robot.flightLogbook()->isComplete());
}

TEST_F(LiveFeed, FlightListSlotTakesTheClientsList)
{
    using kelserviceqt::LogbookClient;
    // The client hands its own list type to the filter, and the feed's slot is that filter.
    static_assert(std::is_same_v<LogbookClient::FlightFilter,
                                 std::function<LogbookClient::VersionedFlightList(
                                     const LogbookClient::VersionedFlightList&)>>);
    ASSERT_TRUE(database.addFlight({"same", 3, flightText("stored same"), false}));
    KelnetLiveFeed feed(&robot, &connection, &database);
    ASSERT_TRUE(waitForLogbook(robot));

    LogbookClient::VersionedFlightList kept;
    const LogbookClient::VersionedFlightList listed{{"same", 3}, {"new", 1}};
    // Called by name through the meta-object, which finds the slot by its argument types as
    // spelled, hence the full names. The direct connection is needed for the return value; a
    // queued call has none to give.
    ASSERT_TRUE(QMetaObject::invokeMethod(&feed, "onLogbookFlightListReceived", Qt::DirectConnection,
                                          Q_RETURN_ARG(kelserviceqt::LogbookClient::VersionedFlightList, kept),
                                          Q_ARG(kelserviceqt::LogbookClient::VersionedFlightList, listed)));
    // What the filter returns is what the client still has to download: "same" at 3 matches the
    // stored 3 and drops out, "new" stays.
    EXPECT_EQ(kept, LogbookClient::VersionedFlightList({{"new", 1}}));
    EXPECT_EQ(logbookNames(), QStringList({"stored same"}));
}
