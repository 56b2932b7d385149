/*
 * Checks the family registry from outside: what it holds, how it shares versions, and how messages
 * pass through it both ways. The table below lists the expected id and class of each family in
 * creation order, and two of the tests walk it, so a new family must be entered at its right
 * place. Incoming messages go in through receiveMessage and are watched with signal spies;
 * outgoing ones start at a family and are caught as packets at the registry. Each test builds its
 * own registry, so a version set in one does not reach another.
 */
#include <globalwire/GlobalDispatcher.h>

#include <flightdbwire/ControlStats.h>
#include <flightdbwire/FlightDatabaseFamily.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/Packet.h>
#include <mappingwire/MappingFamily.h>
#include <mappingwire/PointCloudData.h>
#include <mathwire/Orientation.h>

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <utility>
#include <vector>

namespace {

// The registry's families in the order it creates them: family id and class name.
const std::vector<std::pair<int, const char*>> Families = {
    {30, "ast::AssetFamily"},
    {38, "autom::AutomationFamily"},
    {254, "bld::BootloaderFamily"},
    {15, "calib::CalibrationFamily"},
    {14, "cam::CameraFamily"},
    {4, "comm::CommunicationFamily"},
    {7, "ctrl::ControlFamily"},
    {255, "dbg::DebugFamily"},
    {28, "ent::EntitiesFamily"},
    {8, "flt::FlightFamily"},
    {10, "fdb::FlightDatabaseFamily"},
    {34, "geo::GeoFamily"},
    {2, "id::IdentificationFamily"},
    {31, "insp::InspectionFamily"},
    {9, "lgbk::LogbookFamily"},
    {13, "logger::LoggerFamily"},
    {12, "mntc::MaintenanceFamily"},
    {36, "map::MappingFamily"},
    {33, "math::MathFamily"},
    {29, "org::OrganizationFamily"},
    {17, "oust::OusterFamily"},
    {32, "poi::PointOfInterestFamily"},
    {6, "pwr::PowerFamily"},
    {16, "prop::PropulsionFamily"},
    {250, "ptc::ProtocolFamily"},
    {19, "qual::QualifiedFamily"},
    {20, "rad::RadiationFamily"},
    {27, "rid::RemoteIdFamily"},
    {3, "sfty::SafetyFamily"},
    {18, "sens::SensorsFamily"},
    {1, "st::StateFamily"},
    {37, "sty::StyleFamily"},
    {11, "surv::SurveyFamily"},
    {5, "sys::SystemFamily"},
    {35, "tag::TagsFamily"},
    {21, "thm::ThermalFamily"},
    {26, "ut::UltrasonicThicknessFamily"},
    {39, "usr::UserFamily"},
    {23, "vio::VioModuleFamily"},
};

} // namespace

// Compares two views of the registry with the table: the lookup by id, and the list of QObject
// children, which keeps creation order.
TEST(GlobalDispatcher, HoldsEveryFamilyInTableOrder)
{
    glob::GlobalDispatcher registry;
    EXPECT_STREQ(registry.metaObject()->className(), "glob::GlobalDispatcher");
    const auto& families = registry.families();
    ASSERT_EQ(families.size(), int(Families.size()));

    // The children are the families, created in the table's order.
    const QObjectList children = registry.children();
    // The cast keeps only the families, so another kind of child would not shift the positions
    // compared below.
    QList<kelnetqt::FamilyDispatcher*> created;
    for (QObject* child : children)
        if (auto* family = qobject_cast<kelnetqt::FamilyDispatcher*>(child))
            created.append(family);
    // This stops the test before created.at(i) could run past the end of the list.
    ASSERT_EQ(created.size(), int(Families.size()));
    for (size_t i = 0; i < Families.size(); ++i) {
        const auto& [id, className] = Families[i];
        SCOPED_TRACE(className);
        kelnetqt::FamilyDispatcher* family = families.value(quint8(id));
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family, created.at(int(i)));
        EXPECT_STREQ(family->metaObject()->className(), className);
        EXPECT_EQ(family->family(), id);
        EXPECT_EQ(family->parent(), &registry);
        // Compares addresses, not contents: each family must point at the registry's one table, so
        // that a later version change reaches it.
        EXPECT_EQ(family->versions(), &registry.familiesVersions());
    }
    EXPECT_NE(qobject_cast<map::MappingFamily*>(families.value(36)), nullptr);
}

// Sets a version for one family and shows the effect on its messages, while another family stays
// as it was.
TEST(GlobalDispatcher, OneVersionTableForAllFamilies)
{
    glob::GlobalDispatcher registry;
    // Family 36 is the mapping family. Its version is set before the pointer is fetched, but the
    // pointer leads to the live table, not to a snapshot.
    registry.editFamiliesVersion().setVersion(36, 1);
    const kelnetqt::SerializationVersion* versions = registry.families().value(36)->versions();
    ASSERT_NE(versions, nullptr);

    map::PointCloudData cloud;
    cloud.setTotalPoints(12345);
    // With family version 1 the message writes no bytes, while a null table applies no such limit
    // and the same message is written.
    EXPECT_TRUE(cloud.toBinary(versions).isEmpty());
    EXPECT_FALSE(cloud.toBinary(nullptr).isEmpty());
    // Starts as a copy with 12345 total points, so the comparison would show it if reading the
    // three bytes changed a field. The read still reports success.
    map::PointCloudData read = cloud;
    EXPECT_TRUE(read.fromBinary(QByteArray("\x01\x02\x03", 3), versions));
    EXPECT_EQ(read, cloud);

    // No version was set for family 33, so its table gives the same bytes as no table at all.
    const math::Orientation vector(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(vector.toBinary(registry.families().value(33)->versions()), vector.toBinary(nullptr));
}

// Sends first a message no family can take, then one that a family does take, through the same
// registry and spy.
TEST(GlobalDispatcher, MessageOfAnUnknownFamilyIsDroppedSilently)
{
    glob::GlobalDispatcher registry;
    QSignalSpy received(&registry, &kelnetqt::GlobalDispatcher::messageReceived);
    veldratest::LogCapture log;
    // Id 24 is not in the table above. The log capture is already in place here, so a warning from
    // this call would show up in the check below.
    registry.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(24, 1), QByteArray("\x01\x02", 2)),
                            kelnetqt::Header());
    EXPECT_EQ(received.count(), 0);
    EXPECT_TRUE(log.texts().isEmpty());

    // A message of a held family reaches it and the registry's own signal.
    fdb::FlightDatabaseFamily* database = qobject_cast<fdb::FlightDatabaseFamily*>(registry.families().value(10));
    ASSERT_NE(database, nullptr);
    QSignalSpy stats(database, &fdb::FlightDatabaseFamily::controlStatsReceived);
    const fdb::ControlStats value(1, 3, 1500, 0);
    // The pair 10 and 25 must name the control stats message of the flight database family, or its
    // typed signal would not fire.
    registry.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(10, 25), value.toBinary(nullptr)),
                            kelnetqt::Header());
    ASSERT_EQ(stats.count(), 1);
    EXPECT_EQ(stats.at(0).at(0).value<fdb::ControlStats>(), value);
    // The count is 1, not 2, because the spy has watched since before the unknown message, which
    // added nothing.
    EXPECT_EQ(received.count(), 1);
}

// Starts a message at each family in turn and expects it at the registry's output, alone in one
// packet. The counts are read straight after the emit with no event loop run, so delivery has to
// be synchronous.
TEST(GlobalDispatcher, EveryFamilySendsThroughThePacketOutput)
{
    glob::GlobalDispatcher registry;
    QSignalSpy output(&registry, &kelnetqt::Interface::packetOutput);
    for (const auto& [id, className] : Families) {
        SCOPED_TRACE(className);
        kelnetqt::FamilyDispatcher* family = registry.families().value(quint8(id));
        const kelnetqt::Message message(kelnetqt::Identifier(quint8(id), 1), QByteArray("\x07", 1));
        emit family->sendMessage(message);
        ASSERT_EQ(output.count(), 1);
        // Taking the entry out empties the spy, which is why the expected count is 1 on every
        // pass.
        const auto packet = output.takeFirst().at(0).value<kelnetqt::Packet>();
        ASSERT_EQ(packet.messages().size(), 1);
        EXPECT_EQ(packet.messages().at(0), message);
    }

    // A typed send slot too.
    auto* database = qobject_cast<fdb::FlightDatabaseFamily*>(registry.families().value(10));
    ASSERT_NE(database, nullptr);
    database->sendControlStats(fdb::ControlStats(1, 3, 1500, 0));
    ASSERT_EQ(output.count(), 1);
    const auto packet = output.takeFirst().at(0).value<kelnetqt::Packet>();
    ASSERT_EQ(packet.messages().size(), 1);
    EXPECT_EQ(packet.messages().at(0).identifier(), kelnetqt::Identifier(10, 25));
    // Numbers are written low byte first: 1500 is 0x05DC and appears as dc 05. The whole content
    // is 11 bytes.
    EXPECT_EQ(packet.messages().at(0).content(), QByteArray::fromHex("010300dc05000000000000"));
}

// The registry is on the heap so that it can be deleted while the test still holds pointers to its
// families. QPointer turns null when its object is destroyed, which makes the deletion visible
// without touching freed memory.
TEST(GlobalDispatcher, DeletingTheRegistryDeletesItsFamilies)
{
    auto* registry = new glob::GlobalDispatcher();
    QList<QPointer<kelnetqt::FamilyDispatcher>> families;
    for (kelnetqt::FamilyDispatcher* family : registry->families())
        families.append(family);
    // Without this count an empty list would let the loop below pass with nothing checked.
    ASSERT_EQ(families.size(), 39);
    delete registry;
    for (const auto& family : families)
        EXPECT_TRUE(family.isNull());
}
