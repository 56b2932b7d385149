// The protocol service clients against the scripted drone run as a separate
// process, over UDP on 127.0.0.1, frames cut into datagrams of at most 1,400
// bytes: a whole logbook download with a flight text at the 65,535-byte cap,
// the identification of a robot with several devices, and a version check
// that lowers one family.

#include "DroneTestSupport.h"

#include <identityclient/IdentificationClient.h>
#include <logbookfetch/LogbookClient.h>
#include <logbookwire/RobotIdentification.h>
#include <protocolwire/ProtocolFamily.h>
#include <scripteddrone/DroneProcess.h>
#include <scripteddrone/UdpPipe.h>
#include <wirecheck/ProtocolCheck.h>

#include <TwoStacks.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dronetest;

namespace {

constexpr quint8 AppEndpoint = 1;
constexpr quint8 DroneEndpoint = 2;
// An upper bound only: QSignalSpy::wait returns as soon as the signal arrives.
constexpr int WaitMs = 20000;

// The application's stack on UDP, talking to a scripted drone process.
class UdpDrone : public ::testing::Test
{
protected:
    UdpDrone()
    {
        app.dispatcher.addFamily(&logbook);
        app.dispatcher.addFamily(&identification);
        app.dispatcher.addFamily(&protocol);
    }

    // The set-up is in a void method because the ASSERT macros return from the enclosing function,
    // which a constructor does not allow. Each test calls it before its client sends anything,
    // since the pipe discards bytes while it has no peer.
    void startDrone(const Scenario& scenario)
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("scenario.json");
        QString error;
        ASSERT_TRUE(scenario.save(path, &error)) << qPrintable(error);
        // The process is given only the path, so the scenario must already be saved.
        process = std::make_unique<DroneProcess>(path);
        ASSERT_TRUE(process->start()) << qPrintable(process->errorString());
        ASSERT_TRUE(pipe.bind()) << qPrintable(pipe.errorString());
        // The port is read once the process has started. Setting it as the peer makes the pipe
        // drop datagrams from any other sender.
        pipe.setPeer(process->port());
    }

    kelnettest::Stack app{AppEndpoint, DroneEndpoint};
    lgbk::LogbookFamily logbook;
    id::IdentificationFamily identification;
    ptc::ProtocolFamily protocol;
    // Declared after app because it is built from the address of that stack's link.
    UdpPipe pipe{&app.link};
    QTemporaryDir folder;
    // Declared after folder, so the process object is destroyed before the folder with its
    // scenario file is removed.
    std::unique_ptr<DroneProcess> process;
};

} // namespace

TEST_F(UdpDrone, WholeLogbookDownload)
{
    Scenario scenario = sampleScenario(45);
    // Index 7 puts the long flight between flight-6 and flight-7, so ordinary flights are
    // transferred on both sides of it. Its version 9 differs from the sample's versions, which run
    // from 1 to 5.
    scenario.flights.insert(7, {"flight-at-the-cap", 9, flightTextOf(65535)});
    startDrone(scenario);

    kelserviceqt::LogbookClient client(&logbook, kelnettest::Stack::PlainHeaderId);
    QSignalSpy received(&client, &kelserviceqt::LogbookClient::flightReceived);
    QSignalSpy finished(&client, &kelserviceqt::LogbookClient::finished);
    ASSERT_TRUE(client.start());
    // Replies come from another process through the socket, so the event loop has to run here,
    // unlike in the in-process tests. On a timeout the drone's error output is shown.
    ASSERT_TRUE(finished.wait(WaitMs)) << qPrintable(process->standardError());
    ASSERT_EQ(received.size(), 46);
    // Keyed by uid, so the comparison does not depend on arrival order. With 46 signals received
    // and 46 different uids found, no flight can have come twice.
    QMap<QString, QPair<quint16, QString>> flights;
    for (const QList<QVariant>& flight : received)
        flights.insert(flight.at(0).toString(), {flight.at(1).value<quint16>(), flight.at(2).toString()});
    for (const Scenario::Flight& flight : scenario.flights) {
        SCOPED_TRACE(flight.uid.toStdString());
        ASSERT_TRUE(flights.contains(flight.uid));
        EXPECT_EQ(flights.value(flight.uid).first, flight.version);
        EXPECT_EQ(flights.value(flight.uid).second, flight.json);
    }
    EXPECT_EQ(flights.value("flight-at-the-cap").second.toUtf8().size(), 65535);
    // 46 datagrams of 1,400 bytes hold 64,400 bytes, less than the long text alone.
    EXPECT_GT(pipe.datagramsReceived(), 46) << "the long flight came in many datagrams";
    // The pipe records this size when sending, so it covers the application's datagrams and not
    // the drone's.
    EXPECT_LE(pipe.largestDatagram(), UdpPipe::MaxDatagram);
    EXPECT_EQ(pipe.datagramsDropped(), 0);
}

TEST_F(UdpDrone, IdentificationWithSeveralDevices)
{
    const Scenario scenario = sampleScenario(0);
    startDrone(scenario);
    kelserviceqt::IdentificationClient client(&identification, kelnettest::Stack::PlainHeaderId, AppEndpoint);
    QSignalSpy finished(&client, &kelserviceqt::IdentificationClient::finished);
    client.start(DroneEndpoint);
    ASSERT_TRUE(finished.wait(WaitMs)) << qPrintable(process->standardError());
    EXPECT_EQ(client.robot(), scenario.robot);
    // The devices are taken from the second argument of the finished signal, which checks what a
    // listener receives.
    const kelserviceqt::RobotDevices devices = finished.at(0).at(1).value<kelserviceqt::RobotDevices>();
    ASSERT_EQ(devices.size(), 6);
    for (const id::DeviceInfo& info : scenario.devices)
        EXPECT_EQ(devices.value(info.identifier()), info);
}

TEST_F(UdpDrone, VersionCheckLowersOneFamily)
{
    Scenario scenario = sampleScenario(0);
    // Only the logbook's version is changed to 7. Its hash and the other two families are
    // announced with this build's own constants, so any difference found comes from that one
    // number.
    scenario.families = QList<ptc::FamilyVersion>(
        {ptc::FamilyVersion(id::IdentificationFamily::Id, id::IdentificationFamily::Version, id::IdentificationFamily::Hash),
         ptc::FamilyVersion(lgbk::LogbookFamily::Id, 7, lgbk::LogbookFamily::Hash),
         ptc::FamilyVersion(ptc::ProtocolFamily::Id, ptc::ProtocolFamily::Version, ptc::ProtocolFamily::Hash)});
    startDrone(scenario);
    kelserviceqt::ProtocolCheck check(&app.dispatcher, kelnettest::Stack::PlainHeaderId,
                                      kelnettest::Stack::PlainHeaderId, AppEndpoint);
    QSignalSpy results(&check, &kelserviceqt::ProtocolCheck::matchResult);
    check.check(DroneEndpoint, true);
    ASSERT_TRUE(results.wait(WaitMs)) << qPrintable(process->standardError());
    const QList<QVariant> result = results.at(0);
    EXPECT_EQ(result.at(0).value<kelnetqt::EndPoint>(), DroneEndpoint);
    // One differing family is enough to clear the version match for the whole result, while the
    // hashes still agree.
    EXPECT_FALSE(result.at(1).toBool()) << "versionMatch";
    EXPECT_TRUE(result.at(2).toBool()) << "hashMatch";
    EXPECT_TRUE(result.at(3).toBool()) << "remoteOlder";
    EXPECT_FALSE(result.at(4).toBool()) << "remoteNewer";
    EXPECT_TRUE(result.at(5).toBool()) << "compatibilitySet";
    // The second argument is what comes back for a family without an entry. The logbook gives 7
    // and not 10, so its lowered version was stored; identification gives the -1 passed in, so a
    // family that matches gets no entry.
    EXPECT_EQ(app.dispatcher.familiesVersions().version(lgbk::LogbookFamily::Id, 10), 7);
    EXPECT_EQ(app.dispatcher.familiesVersions().version(id::IdentificationFamily::Id, -1), -1);
    // The same version table is handed to the serialiser, and a default message written with it
    // must take 19 bytes.
    EXPECT_EQ(lgbk::RobotIdentification().toBinary(&app.dispatcher.familiesVersions()).size(), 19);
}
