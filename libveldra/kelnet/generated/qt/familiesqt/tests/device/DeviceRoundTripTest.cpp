// One message of each device and payload family through two protocol stacks
// joined by a byte pipe: framed by one link, deframed by the other, decoded
// by the peer's family object.

#include "DeviceChecks.h"

#include "FamilyRoundTrip.h"

#include <automationwire/AutomationFamily.h>
#include <automationwire/AutonomousMode.h>
#include <bootwire/BlockData.h>
#include <bootwire/BootloaderFamily.h>
#include <debugwire/DebugFamily.h>
#include <debugwire/Text.h>
#include <loggerwire/LoggerFamily.h>
#include <loggerwire/State.h>
#include <maintwire/DeviceStatus.h>
#include <maintwire/MaintenanceFamily.h>
#include <orgwire/Organization.h>
#include <orgwire/OrganizationFamily.h>
#include <ousterwire/AlertList.h>
#include <ousterwire/OusterFamily.h>
#include <remoteidwire/DroneGnssPosition.h>
#include <remoteidwire/RemoteIdFamily.h>
#include <userwire/User.h>
#include <userwire/UserFamily.h>
#include <utmwire/MeasurementData.h>
#include <utmwire/UltrasonicThicknessFamily.h>
#include <viomodwire/ModuleHealth.h>
#include <viomodwire/VioModuleFamily.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;

// What the family registry relies on: each family made with the dispatcher as
// its parent and added to it; a copy takes the other family's parent only.
template <typename F>
void checkConstruction(quint8 id)
{
    // Prints the id with a failure, since these checks run for many families from one test. The
    // cast to int makes it print as a number; a quint8 would be streamed as a character.
    SCOPED_TRACE(int(id));
    kelnetqt::GlobalDispatcher dispatcher;
    // Never deleted here: the dispatcher is the QObject parent and deletes its children when it
    // goes out of scope at the end of the function.
    auto* family = new F(&dispatcher);
    EXPECT_EQ(family->parent(), &dispatcher);
    EXPECT_EQ(family->family(), id);
    // Adding the family is what gives it the versions expected on the next line. The parent alone,
    // set by the constructor, does not register it.
    dispatcher.addFamily(family);
    EXPECT_NE(family->versions(), nullptr);
    // The copy is a stack object with the dispatcher as its parent, so it has to be declared after
    // the dispatcher. It is then destroyed first and takes itself off the parent's list of
    // children; in the other order the dispatcher would delete an object that was not made with
    // new.
    const F copy(*family);
    EXPECT_EQ(copy.parent(), &dispatcher);
    EXPECT_EQ(copy.family(), id);
    // The versions are not copied along with the parent: the original has them by now, the copy
    // has none.
    EXPECT_EQ(copy.versions(), nullptr);
    EXPECT_EQ(F().parent(), nullptr);
}

TEST(DeviceFamiliesRoundTrip, ConstructedForTheRegistry)
{
    // Each number is compared with family() of the object and of its copy, so a family listed with
    // another family's id fails under the trace of that id.
    checkConstruction<ut::UltrasonicThicknessFamily>(26);
    checkConstruction<bld::BootloaderFamily>(254);
    checkConstruction<rid::RemoteIdFamily>(27);
    checkConstruction<mntc::MaintenanceFamily>(12);
    checkConstruction<org::OrganizationFamily>(29);
    checkConstruction<oust::OusterFamily>(17);
    checkConstruction<autom::AutomationFamily>(38);
    checkConstruction<vio::VioModuleFamily>(23);
    checkConstruction<logger::LoggerFamily>(13);
    checkConstruction<dbg::DebugFamily>(255);
    checkConstruction<usr::UserFamily>(39);
}

TEST(DeviceFamiliesRoundTrip, UltrasonicThicknessMeasurement)
{
    ut::MeasurementData data;
    // The outer call reaches the nested record, the inner one its pair of floats.
    data.editThickness().editThickness() = {12.5f, -0.f};
    // Peaks and gates are lists of variable length, so the settings that follow the peaks are read
    // correctly only if the peer takes the right number of peaks first.
    data.editPeaks().append(ut::Peak(10, 90));
    data.editUsedSettings().setAscanType(ut::AScanType::Rf);
    data.editUsedSettings().editGates().append(ut::Gate(1, 2, 3, 4));
    // 0x84 sets bits 2 and 7, so the top bit of the flag byte makes the trip too.
    data.editProbeStatus().setFlags(0x84);
    // The send method and the signal must belong to the same message: the record sent through the
    // first is awaited on the second.
    roundTrip<ut::UltrasonicThicknessFamily>(data, &ut::UltrasonicThicknessFamily::sendMeasurementData,
                                             &ut::UltrasonicThicknessFamily::measurementDataReceived);
}

TEST(DeviceFamiliesRoundTrip, BootloaderBlock)
{
    bld::BlockData block;
    block.setBlock(77);
    // The 32 bytes run through 0xF0 to 0xFF twice: i = 0 gives 0xF0, i = 15 gives 0xFF and i = 16
    // starts again at 0xF0.
    for (int i = 0; i < 32; ++i)
        block.editData()[i] = quint8(0xF0 + i % 16); // separator-like bytes are escaped
    roundTrip<bld::BootloaderFamily>(block, &bld::BootloaderFamily::sendBlock, &bld::BootloaderFamily::blockReceived);
}

TEST(DeviceFamiliesRoundTrip, BootloaderBoot)
{
    // The boot message has no record to compare, so this test joins the two ends itself and only
    // counts arrivals.
    Joined<bld::BootloaderFamily> joined;
    // The spy has to exist before the message is sent. The count is read right after sendBoot()
    // with no event loop in between, so the pipe must deliver within the call.
    QSignalSpy boot(&joined.drone, &bld::BootloaderFamily::bootReceived);
    joined.app.sendBoot();
    EXPECT_EQ(boot.count(), 1);
}

TEST(DeviceFamiliesRoundTrip, RemoteIdDronePosition)
{
    roundTrip<rid::RemoteIdFamily>(rid::DroneGnssPosition(rid::GnssStatus::Lock, geo::Position(46.2, 6.1, 420.f)),
                                   &rid::RemoteIdFamily::sendDroneGnssPosition,
                                   &rid::RemoteIdFamily::droneGnssPositionReceived);
}

TEST(DeviceFamiliesRoundTrip, MaintenanceDeviceStatus)
{
    // Up time and flight time are given different values, so a swap of these two fields of the
    // same size would show.
    roundTrip<mntc::MaintenanceFamily>(mntc::DeviceStatus(id::Device(id::Component::Motor, 3), 3600, 1800),
                                       &mntc::MaintenanceFamily::sendDeviceStatus,
                                       &mntc::MaintenanceFamily::deviceStatusReceived);
}

TEST(DeviceFamiliesRoundTrip, Organization)
{
    org::Organization organization;
    // The 36 characters fill the id to its capacity, so nothing is cut off on the way.
    organization.setId(QString("123e4567-e89b-12d3-a456-426614174000"));
    organization.setName(QString("Inspections"));
    // Files are present but hold no icon, while the path is left absent: an optional inside an
    // optional has to arrive with its outer flag set and its inner one clear.
    organization.editFiles().setValue(org::OrganizationFiles());
    organization.editPalette().setPrimary(QString("#00FF00"));
    roundTrip<org::OrganizationFamily>(organization, &org::OrganizationFamily::sendSetOrganization,
                                       &org::OrganizationFamily::setOrganizationReceived);
}

TEST(DeviceFamiliesRoundTrip, OusterAlerts)
{
    oust::AlertList alerts;
    // The alerts differ in each field, and lists compare in order, so swapped or repeated elements
    // do not pass as equal.
    alerts.editAlerts().append(oust::Alert(0x01000017, 1, 123456789));
    alerts.editAlerts().append(oust::Alert(0x01000018, 0, 987654321));
    roundTrip<oust::OusterFamily>(alerts, &oust::OusterFamily::sendActiveAlerts,
                                  &oust::OusterFamily::activeAlertsReceived);
}

TEST(DeviceFamiliesRoundTrip, AutomationMode)
{
    roundTrip<autom::AutomationFamily>(
        autom::AutonomousMode(autom::AutonomousModeEnum::ReturnToSignal, autom::AutonomousSubmodeEnum::AtWaypoint),
        &autom::AutomationFamily::sendAutonomousMode, &autom::AutomationFamily::autonomousModeReceived);
}

TEST(DeviceFamiliesRoundTrip, VioModuleHealth)
{
    roundTrip<vio::VioModuleFamily>(vio::ModuleHealth(41.5f, 39.25f, 3.3f), &vio::VioModuleFamily::sendModuleHealth,
                                    &vio::VioModuleFamily::moduleHealthReceived);
}

TEST(DeviceFamiliesRoundTrip, LoggerState)
{
    roundTrip<logger::LoggerFamily>(
        logger::State(2, 1, kelnetqt::String<32>(QString("flight-0042")), 17, 42, logger::Phase::Flight),
        &logger::LoggerFamily::sendState, &logger::LoggerFamily::stateReceived);
}

TEST(DeviceFamiliesRoundTrip, DebugText)
{
    roundTrip<dbg::DebugFamily>(dbg::Text(kelnetqt::String<255>(QString("motor 3 warm")), dbg::Criticality::Warning),
                                &dbg::DebugFamily::sendText, &dbg::DebugFamily::textReceived);
}

TEST(DeviceFamiliesRoundTrip, UserName)
{
    roundTrip<usr::UserFamily>(usr::User(kelnetqt::String<255>(QString("pilot@example.com"))),
                               &usr::UserFamily::sendSetUser, &usr::UserFamily::setUserReceived);
}
