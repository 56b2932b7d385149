// The handshake of a KelnetConnection against the scripted drone: the
// application's connection and the drone's stack (logger endpoint, with the
// identification answered by the avionics endpoint) joined by a byte pipe,
// every timer fake.

#include <connection/KelnetConnection.h>
#include <connection/KelnetHandshaker.h>
#include <identityclient/IdentificationClient.h>
#include <scripteddrone/ScriptedDrone.h>

#include <DroneTestSupport.h>

#include <FakeTime.h>
#include <TwoStacks.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korv;

namespace {

constexpr quint8 Local = 4;
constexpr quint8 Logger = 6;
constexpr quint8 Avionics = 2;
constexpr int TimeoutMs = 300000;

// The ways in which the drone can differ from the application; prepare turns each into a scenario
// or a setting of the scripted drone.
enum class Drone {
    Matching,
    NewerFamilies,
    OtherHashes,
    OlderFamilies,
    OlderAndOtherHash,
    Silent,
    Unrouted,
    IdentifiedByTheLogger
};

struct Case
{
    const char* name;
    Drone drone;
    bool success;
    // Compared only when success is false.
    IHandshaker::Error error;
    // How often the drone must have been asked for its robot: 0 when the handshake ends before the
    // identification.
    int robotRequests;
};

class Handshake : public ::testing::TestWithParam<Case>
{
protected:
    Handshake()
    {
        // Queued, so an answer never arrives inside the call that sent the question. The
        // parameterized test runs no event loop of its own, so the bytes travel while it lets the
        // fake time elapse.
        QObject::connect(&connection, &KelnetConnection::sendBytes, &stack.link, &kelnetqt::Link::bytesReceived,
                         Qt::QueuedConnection);
        QObject::connect(&stack.link, &kelnetqt::Link::sendBytes, &connection, &KelnetConnection::bytesReceived,
                         Qt::QueuedConnection);
        // The drone's avionics answer on the same stack as its logger.
        stack.router.addInterface(Avionics, &stack.dispatcher);
        drone.setIdentificationEndpoint(Avionics);
        drone.setScenario(scenario);
        connection.setHandshaker(&handshaker);
    }

    // The drone's own families, each changed by `change`.
    QList<ptc::FamilyVersion> familiesWith(int versionDelta, int hashDelta) const
    {
        // Starts from the stack's own versions and hashes, so the cases stay right when a family
        // changes. The casts wrap at 16 bits: with deltas -1 and 7, version 3 and hash 65530
        // become 2 and 1. A version of 0 would become 65535 and count as newer, so the older cases
        // need versions of at least 1.
        QList<ptc::FamilyVersion> families;
        const auto& own = stack.dispatcher.families();
        for (auto it = own.begin(); it != own.end(); ++it)
            families.append(ptc::FamilyVersion(it.key(), quint16(it.value()->familyVersion() + versionDelta),
                                               quint16(it.value()->familyHash() + hashDelta)));
        return families;
    }

    void prepare(Drone kind)
    {
        // Changes a copy: the test later compares the client's robot and the number of device
        // requests with the untouched scenario.
        dronetest::Scenario changed = scenario;
        switch (kind) {
        case Drone::Matching:
            break;
        case Drone::NewerFamilies:
            // The hashes stay equal, so the version alone must make the drone incompatible.
            changed.families = familiesWith(1, 0);
            break;
        case Drone::OtherHashes:
            changed.families = familiesWith(0, 1);
            break;
        case Drone::OlderFamilies:
            // The hashes differ too, which must not matter for an older version.
            changed.families = familiesWith(-1, 7);
            break;
        case Drone::OlderAndOtherHash:
            // One family older (its hash differs, as older ones do), the
            // others at our version but with other hashes.
            changed.families = familiesWith(0, 1);
            (*changed.families)[0] = familiesWith(-1, 7).at(0);
            break;
        case Drone::Silent:
            drone.setSilent(true);
            break;
        case Drone::Unrouted:
            // Every answer without a routing block: the connection's link
            // marks them all as the logger's, the identification included.
            drone.setUnroutedAnswers(true);
            break;
        case Drone::IdentifiedByTheLogger:
            // Routed answers to the identification, but from the logger.
            drone.setIdentificationEndpoint(Logger);
            break;
        }
        drone.setScenario(changed);
    }

    static dronetest::Scenario makeScenario()
    {
        return dronetest::sampleScenario(0);
    }

    // Comes first because members are initialized in order: the fake engine has to be in place
    // before the stack, the connection and the handshaker are built.
    kelnetqt::FakeTimerEngine* engine = kelnettest::installFakeTimerEngine();
    dronetest::Scenario scenario = makeScenario();
    kelnettest::Stack stack{Logger, Local};
    dronetest::ScriptedDrone drone{dronetest::Scenario(), &stack.dispatcher, Logger};
    KelnetConnection connection{Local, {Logger, Avionics}};
    KelnetHandshaker handshaker{Local,
                                Logger,
                                connection.protocolCheck(),
                                Avionics,
                                connection.identificationClient(),
                                connection.endpoint(),
                                TimeoutMs,
                                &connection};
};

} // namespace

TEST_P(Handshake, EndsWithExactlyOneOutcome)
{
    const Case& c = GetParam();
    prepare(c.drone);
    QSignalSpy success(&connection, &IConnection::connectionSuccess);
    QSignalSpy failure(&connection, &IConnection::connectionFailed);
    EXPECT_FALSE(handshaker.isFinished());

    connection.handshaker()->start();
    engine->timeElapsed(1000, 10);
    if (c.success) {
        EXPECT_TRUE(handshaker.isSuccessful()) << "an answering drone is through within a second";
    }
    // Brings the total to 1000 + 298999 = 299999 ms, one short of the time-out.
    engine->timeElapsed(TimeoutMs - 1 - 1000, 100);
    if (c.drone == Drone::Silent) {
        EXPECT_FALSE(handshaker.isFinished()) << "no outcome before the time-out";
        EXPECT_EQ(failure.count(), 0);
    }
    // Passes the time-out, at 300009 ms in total.
    engine->timeElapsed(10, 1);
    // A second full period, in which a timer left running or a late answer would show as an extra
    // signal in the counts below.
    engine->timeElapsed(TimeoutMs, 1000); // nothing more once finished

    EXPECT_TRUE(handshaker.isFinished());
    EXPECT_EQ(handshaker.isSuccessful(), c.success);
    EXPECT_EQ(success.count(), c.success ? 1 : 0);
    // Asserted rather than expected, since the next lines read the first entry of the spy.
    ASSERT_EQ(failure.count(), c.success ? 0 : 1);
    if (!c.success) {
        EXPECT_EQ(failure.at(0).at(1).value<IHandshaker::Error>(), c.error);
        EXPECT_FALSE(failure.at(0).at(0).toString().isEmpty());
    }
    EXPECT_EQ(drone.requests().robots, c.robotRequests) << "identification only after a compatible check";
    // The devices are asked about only once the identity is accepted, one request for each. An
    // identity from the wrong endpoint therefore leaves this at 0 although the robot was requested
    // once.
    EXPECT_EQ(drone.requests().deviceInfos, c.success ? scenario.devices.size() : 0);
    if (c.success) {
        EXPECT_EQ(connection.identificationClient()->robot(), scenario.robot);
    }
}

// The table holds the compatibility rule: an equal version needs an equal hash, a newer version is
// refused, an older one is accepted whatever its hash, and a single refused family refuses the
// drone. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Drones, Handshake,
    ::testing::Values(Case{"Matching", Drone::Matching, true, IHandshaker::NoError, 1},
                      Case{"NewerFamilies", Drone::NewerFamilies, false, IHandshaker::IncompatibleDrone, 0},
                      Case{"OtherHashesAtEqualVersions", Drone::OtherHashes, false, IHandshaker::IncompatibleDrone, 0},
                      Case{"OlderFamiliesAreSpokenInTheirVersion", Drone::OlderFamilies, true, IHandshaker::NoError, 1},
                      Case{"OlderFamilyDoesNotHideOtherHashes", Drone::OlderAndOtherHash, false,
                           IHandshaker::IncompatibleDrone, 0},
                      Case{"Silent", Drone::Silent, false, IHandshaker::Timeout, 0},
                      Case{"UnroutedAnswers", Drone::Unrouted, true, IHandshaker::NoError, 1},
                      Case{"IdentityRoutedFromAnotherEndpoint", Drone::IdentifiedByTheLogger, false,
                           IHandshaker::Timeout, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HandshakeRestart, ASecondStartGivesASecondOutcome)
{
    kelnetqt::FakeTimerEngine* engine = kelnettest::installFakeTimerEngine();
    // Nothing is connected to sendBytes, so no answer can come and each start can end only in the
    // time-out of 1000 ms.
    KelnetConnection connection{Local, {Logger, Avionics}};
    KelnetHandshaker handshaker{Local, Logger, connection.protocolCheck(), Avionics,
                                connection.identificationClient(), connection.endpoint(), 1000, &connection};
    // Spies on the handshaker itself, as it is not set on the connection here.
    QSignalSpy failure(&handshaker, &IHandshaker::handshakeFailed);
    handshaker.start();
    engine->timeElapsed(1000, 100);
    ASSERT_EQ(failure.count(), 1);
    handshaker.start();
    EXPECT_FALSE(handshaker.isFinished());
    // The time-out counts anew from the second start: 999 ms after it there is still one failure,
    // and the next millisecond brings the second.
    engine->timeElapsed(999, 100);
    EXPECT_EQ(failure.count(), 1);
    engine->timeElapsed(1, 1);
    EXPECT_EQ(failure.count(), 2);
    EXPECT_EQ(failure.at(1).at(1).value<IHandshaker::Error>(), IHandshaker::Timeout);
}
