// The scripted drone in process, on the drone stack of two protocol stacks
// joined by a byte pipe, answering the protocol service clients; and its
// scenario files.

#include "DroneTestSupport.h"

#include <identityclient/IdentificationClient.h>
#include <logbookfetch/LogbookClient.h>
#include <scripteddrone/ScriptedDrone.h>
#include <wirecheck/ProtocolCheck.h>

#include <TwoStacks.h>

#include <QSignalSpy>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kelnettest::TwoStacks;
using namespace dronetest;

namespace {

// Joins the application's families and the scripted drone through two stacks in one process. The
// tests read their results straight after start() or check() without running an event loop, so
// they rely on requests and replies being delivered within those calls.
class InProcessDrone : public ::testing::Test
{
protected:
    InProcessDrone()
    {
        stacks.app.dispatcher.addFamily(&logbook);
        stacks.app.dispatcher.addFamily(&identification);
        stacks.app.dispatcher.addFamily(&protocol);
    }

    TwoStacks stacks;
    // Declared after stacks because it registers with the drone stack's dispatcher; members are
    // built in declaration order and destroyed in reverse.
    ScriptedDrone drone{sampleScenario(40), &stacks.drone.dispatcher, TwoStacks::DroneEndpoint};
    lgbk::LogbookFamily logbook;
    id::IdentificationFamily identification;
    ptc::ProtocolFamily protocol;
};

} // namespace

TEST_F(InProcessDrone, LogbookDownload)
{
    kelserviceqt::LogbookClient client(&logbook, kelnettest::Stack::PlainHeaderId);
    QSignalSpy received(&client, &kelserviceqt::LogbookClient::flightReceived);
    QSignalSpy finished(&client, &kelserviceqt::LogbookClient::finished);
    ASSERT_TRUE(client.start());
    // The whole exchange is over when start() returns, so the signal is counted and not waited
    // for.
    ASSERT_EQ(finished.size(), 1);
    ASSERT_EQ(received.size(), 40);
    // Flights must arrive in scenario order, since entry i of the spy is compared with flight i.
    for (int i = 0; i < 40; ++i) {
        const Scenario::Flight& flight = drone.scenario().flights[i];
        EXPECT_EQ(received.at(i).at(0).toString(), flight.uid);
        EXPECT_EQ(received.at(i).at(1).value<quint16>(), flight.version);
        EXPECT_EQ(received.at(i).at(2).toString(), flight.json);
    }
    // All 40 flights fit in one page of 512, so a single list request is enough.
    EXPECT_EQ(drone.requests().flightLists, 1);
    EXPECT_EQ(drone.requests().flights, 40);
}

TEST_F(InProcessDrone, PagesOfTheScenario)
{
    // 1100 flights need three pages: 512, 512 and the remaining 76.
    Scenario scenario = sampleScenario(1100);
    drone.setScenario(scenario);
    kelserviceqt::LogbookClient client(&logbook, kelnettest::Stack::PlainHeaderId);
    QSignalSpy finished(&client, &kelserviceqt::LogbookClient::finished);
    QSignalSpy received(&client, &kelserviceqt::LogbookClient::flightReceived);
    int listed = 0;
    client.setFlightFilterCallback([&listed](const QList<kelserviceqt::LogbookClient::VersionedUid>& flights) {
        listed = int(flights.size());
        // The filter sees the complete list but keeps only the flights from index 1090 on, which
        // leaves 10 to download.
        return flights.mid(1090);
    });
    client.start();
    EXPECT_EQ(drone.requests().flightLists, 3);
    EXPECT_EQ(listed, 1100);
    EXPECT_EQ(received.size(), 10);
    EXPECT_EQ(finished.size(), 1);

    // A flight the scenario lacks gets no answer.
    client.setFlightFilterCallback([](const QList<kelserviceqt::LogbookClient::VersionedUid>&) {
        return QList<kelserviceqt::LogbookClient::VersionedUid>({{"missing", 1}});
    });
    client.start();
    // The drone counts the request for the missing uid as unanswered, and the client stays
    // unfinished: the one finished signal is still that of the first download.
    EXPECT_EQ(drone.requests().unanswered, 1);
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(InProcessDrone, Identification)
{
    kelserviceqt::IdentificationClient client(&identification, kelnettest::Stack::PlainHeaderId,
                                              TwoStacks::AppEndpoint);
    QSignalSpy finished(&client, &kelserviceqt::IdentificationClient::finished);
    client.start(TwoStacks::DroneEndpoint);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(client.robot(), drone.scenario().robot);
    // The lidar, the camera and the four motor controllers make six. The robot's own device
    // information travels inside the robot record and is not counted here.
    ASSERT_EQ(client.devices().size(), 6);
    for (const id::DeviceInfo& info : drone.scenario().devices)
        EXPECT_EQ(client.devices().value(info.identifier()), info);
}

TEST_F(InProcessDrone, VersionCheckWithTheDronesOwnFamilies)
{
    kelserviceqt::ProtocolCheck check(&stacks.app.dispatcher, kelnettest::Stack::PlainHeaderId,
                                      kelnettest::Stack::PlainHeaderId, TwoStacks::AppEndpoint);
    QSignalSpy results(&check, &kelserviceqt::ProtocolCheck::matchResult);
    check.check(TwoStacks::DroneEndpoint, true);
    ASSERT_EQ(results.size(), 1);
    // Argument 0 is the endpoint, so the flags start at 1. Version match and hash match are true
    // because both sides announce the same family classes; remote older, remote newer and
    // compatibility set are false.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(results.at(0).at(i).toBool(), i <= 2) << "flag " << i;
}

TEST(Scenario, FileRoundTripAndErrors)
{
    QTemporaryDir folder;
    Scenario scenario = sampleScenario(2);
    // The sample scenario leaves families unset, so it is filled in here to have the optional
    // member written and read back as well.
    scenario.families = QList<ptc::FamilyVersion>({ptc::FamilyVersion(9, 7, 0x7D24)});
    const QString path = folder.filePath("scenario.json");
    QString error;
    ASSERT_TRUE(scenario.save(path, &error)) << qPrintable(error);
    const auto loaded = Scenario::load(path, &error);
    ASSERT_TRUE(loaded) << qPrintable(error);
    // Comparing the JSON forms covers the flights and devices too, without a comparison for each
    // type.
    EXPECT_EQ(loaded->toJson(), scenario.toJson());
    EXPECT_EQ(loaded->robot, scenario.robot);
    ASSERT_TRUE(loaded->families);
    EXPECT_EQ(loaded->families->first(), ptc::FamilyVersion(9, 7, 0x7D24));

    EXPECT_FALSE(Scenario::fromJson(QJsonObject({{"flights", 3}}), &error));
    EXPECT_EQ(error, "\"flights\" must be an array");
    // The flight has a uid but no json text, and the message must give its index in the array.
    EXPECT_FALSE(Scenario::fromJson(QJsonObject({{"flights", QJsonArray({QJsonObject({{"uid", "a"}})})}}), &error));
    EXPECT_EQ(error, "flights[0] needs a \"uid\" and a \"json\" text");
    EXPECT_FALSE(Scenario::load(folder.filePath("none.json"), &error));
    EXPECT_TRUE(error.contains("none.json"));
    // Saving does not create missing folders, so this path has to fail.
    EXPECT_FALSE(scenario.save(folder.filePath("no/such/folder/s.json"), &error));

    // The UDP test depends on this helper hitting the cap to the byte, although its two-byte
    // letters make characters and bytes differ in number.
    EXPECT_EQ(flightTextOf(65535).toUtf8().size(), 65535);
}
