// The flight-database family object: identity, message table, what receiving
// does with good, short, long and unknown messages, and the version table
// that each payload's own family gate reads.

#include "../vehicle/VehicleChecks.h"

#include <camerawire/ResolutionMode.h>
#include <flightdbwire/CameraFiles.h>
#include <flightdbwire/FlightDatabaseFamily.h>
#include <flightdbwire/FlightIdentification.h>
#include <flightdbwire/StorageInfo.h>
#include <logbookwire/ObcStatistics.h>
#include <logbookwire/RadiationStatistics.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;
using namespace vehicletest;

namespace {

// Exercises the family object from outside: first its constants and meta-object, then its reaction
// to payload bytes. A Receiver feeds it bytes and collects the texts it reports, while signal
// spies hold the records it decodes, so a test can see the return value, the report and the record
// of one call. The versions are set on the Receiver before anything is sent or received, because
// they decide which fields are written and read. The camera record built here is shared by the two
// version tests, so their byte strings can be compared directly.
fdb::CameraFiles fhdCameraFiles()
{
    return fdb::CameraFiles(1, kelnetqt::String<4>(QStringLiteral("CAM")), 2, 300, cam::ResolutionMode::Fhd);
}

} // namespace

TEST(FlightDatabaseFamily, IdentityAndMessages)
{
    EXPECT_EQ(fdb::FlightDatabaseFamily::Id, 10);
    EXPECT_EQ(fdb::FlightDatabaseFamily::Version, 10);
    EXPECT_EQ(fdb::FlightDatabaseFamily::Hash, 0xFF8B);
    EXPECT_EQ(fdb::FlightDatabaseFamily::CameraFilesId, 1);
    EXPECT_EQ(fdb::FlightDatabaseFamily::ObcStatisticsId, 18);
    EXPECT_EQ(fdb::FlightDatabaseFamily::RadiationStatisticsId, 21);
    EXPECT_EQ(fdb::FlightDatabaseFamily::ControlStatsId, 25);

    fdb::FlightDatabaseFamily family;
    // Messages 18, 19 and 21 carry lgbk records and the others carry the family's own fdb records.
    // This split is why one family object can depend on two negotiated versions.
    checkFamily(family, 10, 10, 0xFF8B, "FlightDatabaseFamily",
                {{1, "CameraFiles", "fdb::CameraFiles"},
                 {2, "AvionicsFiles", "fdb::AvionicsFiles"},
                 {3, "FlightIdentification", "fdb::FlightIdentification"},
                 {4, "FlightDuration", "fdb::FlightDuration"},
                 {5, "BatteryData", "fdb::BatteryData"},
                 {6, "TrajectoryData", "fdb::TrajectoryData"},
                 {7, "StorageInfo", "fdb::StorageInfo"},
                 {8, "FlightStatistics", "fdb::FlightStatistics"},
                 {9, "Stability", "fdb::Stability"},
                 {10, "LightingModes", "fdb::LightingModes"},
                 {11, "RfLink", "fdb::RfLink"},
                 {12, "PilotingModes", "fdb::PilotingModes"},
                 {13, "Collisions", "fdb::Collisions"},
                 {14, "Vibrations", "fdb::Vibrations"},
                 {15, "MaxTemperatures", "fdb::MaxTemperatures"},
                 {16, "MotorsHealthResults", "fdb::MotorsHealthResults"},
                 {17, "MotorsStats", "fdb::MotorsStats"},
                 {18, "ObcStatistics", "lgbk::ObcStatistics"},
                 {19, "SsdStatistics", "lgbk::SsdStatistics"},
                 {20, "LidarMonitoring", "fdb::LidarMonitoring"},
                 {21, "RadiationStatistics", "lgbk::RadiationStatistics"},
                 {22, "FlightLocation", "fdb::FlightLocation"},
                 {23, "OdometryDelay", "fdb::OdometryDelay"},
                 {24, "GnssStats", "fdb::GnssStats"},
                 {25, "ControlStats", "fdb::ControlStats"}});
    // 25 signals, receiveMessage and 25 send slots listed three times each.
    checkOwnMethods(family, 25);
    // methodOffset takes out the inherited methods, which leaves 25 + 1 + 25 * 3 = 101. The moc
    // tool lists a method once more for each parameter with a default value, so changing the
    // defaults of a send slot changes this number.
    EXPECT_EQ(family.metaObject()->methodCount() - family.metaObject()->methodOffset(), 101);
    EXPECT_STREQ(family.metaObject()->className(), "fdb::FlightDatabaseFamily");

    EXPECT_EQ(family.messageName(1), "CameraFiles");
    EXPECT_EQ(family.messageName(18), "ObcStatistics");
    EXPECT_EQ(family.messageName(25), "ControlStats");
    // Ids run from 1 to 25, so 0 and 26 are the nearest misses on either side. The fallback name
    // prints the id as two lowercase hex digits: 26 becomes 0x1a.
    EXPECT_EQ(family.messageName(0), "Unknown(0x00)");
    EXPECT_EQ(family.messageName(26), "Unknown(0x1a)");
    EXPECT_EQ(family.messageName(255), "Unknown(0xff)");
}

TEST(FlightDatabaseFamily, ReceivingShortLongAndUnknownMessages)
{
    fdb::FlightDatabaseFamily family;
    QSignalSpy identifications(&family, &fdb::FlightDatabaseFamily::flightIdentificationReceived);
    QSignalSpy storages(&family, &fdb::FlightDatabaseFamily::storageInfoReceived);
    // The spies are connected before the first receive call, since a spy records only what is
    // emitted after it was made.
    Receiver receiver(family);

    EXPECT_FALSE(receiver.receive(26, hex("01 02")));
    EXPECT_EQ(receiver.texts(), QStringList({"Unsupported message id: 26 for family 10"}));
    EXPECT_FALSE(receiver.receive(0, {}));
    // One text is expected although the call before also reported one, so texts() does not pile up
    // reports across calls that have been checked.
    EXPECT_EQ(receiver.texts(), QStringList({"Unsupported message id: 0 for family 10"}));

    // The content ends inside flightName.
    EXPECT_FALSE(receiver.receive(3, hex("00 01 41 01 49 01")));
    // The first field takes 00, then 01 41 is "A" and 01 49 is "I". The last 01 announces one more
    // character and the content stops there, so the read fails.
    EXPECT_EQ(receiver.texts(), QStringList({"Failed to deserialize message: 3"}));
    // A failed read emits nothing, so no half-filled record reaches the listeners.
    EXPECT_EQ(identifications.count(), 0);

    // Bytes after the last field are neither read nor reported.
    const fdb::StorageInfo storage(4, id::Device(id::Component::Ssd, 1), 1000000u, 250000u);
    EXPECT_TRUE(receiver.receive(7, storage.toBinary(nullptr) + hex("AA BB CC")));
    EXPECT_TRUE(receiver.texts().isEmpty());
    EXPECT_EQ(lastRecord<fdb::StorageInfo>(storages), storage);
}

TEST(FlightDatabaseFamily, LogbookPayloadsFollowTheLogbookVersion)
{
    fdb::FlightDatabaseFamily family;
    QSignalSpy obc(&family, &fdb::FlightDatabaseFamily::obcStatisticsReceived);
    QSignalSpy radiation(&family, &fdb::FlightDatabaseFamily::radiationStatisticsReceived);
    QSignalSpy cameras(&family, &fdb::FlightDatabaseFamily::cameraFilesReceived);
    Receiver receiver(family);
    receiver.setVersion(10);
    // The logbook family itself is at version 10, so 11 is one above what it knows, while the
    // flight database stays at its own 10.
    receiver.setVersion(11, 9 /* logbook */);

    // Nine bytes do not even fill the first distribution, whose four floats take 16. Success with
    // a default record therefore means that the gate passed over the content instead of failing on
    // its length.
    EXPECT_TRUE(receiver.receive(18, hex("01 02 03 04 05 06 07 08 09")));
    EXPECT_EQ(lastRecord<lgbk::ObcStatistics>(obc), lgbk::ObcStatistics());
    EXPECT_TRUE(receiver.receive(21, hex("FF")));
    EXPECT_EQ(lastRecord<lgbk::RadiationStatistics>(radiation), lgbk::RadiationStatistics());
    // An fdb record is gated by family 10 and is still read in full: 01, length 3 with "CAM", 02
    // 00 for 2, 2C 01 for 300 (0x012C, low byte first) and 01 for Fhd.
    EXPECT_TRUE(receiver.receive(1, hex("01 03 43 41 4D 02 00 2C 01 01")));
    EXPECT_EQ(lastRecord<fdb::CameraFiles>(cameras), fhdCameraFiles());
    EXPECT_TRUE(receiver.texts().isEmpty());
}

TEST(FlightDatabaseFamily, CameraFilesAtVersionSix)
{
    fdb::FlightDatabaseFamily family;
    QSignalSpy sent(&family, &kelnetqt::FamilyDispatcher::sendMessage);
    QSignalSpy cameras(&family, &fdb::FlightDatabaseFamily::cameraFilesReceived);
    Receiver receiver(family);
    receiver.setVersion(6);

    // Sending uses the version set above as well, so setVersion has to come first or the
    // resolution byte would be written.
    family.sendCameraFiles(fhdCameraFiles());
    // The test stops here if nothing was sent, because at(0) on an empty spy is out of range.
    ASSERT_EQ(sent.count(), 1);
    const auto message = sent.at(0).at(0).value<kelnetqt::Message>();
    EXPECT_EQ(message.identifier(), kelnetqt::Identifier(10, 1));
    // These are the ten bytes of the full layout without the last one, the resolution.
    EXPECT_EQ(message.content(), hex("01 03 43 41 4D 02 00 2C 01"));

    EXPECT_TRUE(receiver.receive(1, message.content()));
    const fdb::CameraFiles read = lastRecord<fdb::CameraFiles>(cameras);
    // Fhd was sent but its byte is not on the wire at version 6, so the reader ends up with Uhd.
    // The fields before it arrive unchanged.
    EXPECT_EQ(read.resolution(), cam::ResolutionMode::Uhd);
    EXPECT_EQ(read.cameraPrefix(), kelnetqt::String<4>(QStringLiteral("CAM")));
    EXPECT_EQ(read.imagesCount(), 300);

    // The family's own identity does not follow the negotiated version.
    EXPECT_EQ(family.familyVersion(), 10);
    EXPECT_EQ(family.familyHash(), 0xFF8B);
}
