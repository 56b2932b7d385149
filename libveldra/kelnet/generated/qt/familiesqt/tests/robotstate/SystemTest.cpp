/*
 * Pins down how family 5 at version 1 encodes its records: payload sizes, text, JSON keys, message
 * ids and log lines. Small builders make records whose contents depend on an index or count, and
 * the tests send them through toBinary, fromBinary, toJson and fromJson or deliver raw bytes to a
 * SystemFamily. A null version table stands for full encoding, while a table with another version
 * can leave fields out. Log captures and signal spies have to exist before the call they observe.
 */
#include "RobotStateChecks.h"

#include <systemwire/ComponentStatus.h>
#include <systemwire/ComponentsStatus.h>
#include <systemwire/HardwareTemperatures.h>
#include <systemwire/ObcTimeSync.h>
#include <systemwire/PowerSaving.h>
#include <systemwire/SetDateTime.h>
#include <systemwire/Standby.h>
#include <systemwire/StandbyRequest.h>
#include <systemwire/Stats.h>
#include <systemwire/Storages.h>
#include <systemwire/SystemFamily.h>
#include <systemwire/TimeSync.h>
#include <systemwire/UsbConfig.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace robotstatetest;

namespace {

// Sets the flags as one raw byte, so callers pick bits by number: 0x05 sets bits 0 and 2, which
// EnumsAndBitfields lists as mounted and full.
sys::StorageFlags storageFlags(quint8 bits)
{
    sys::StorageFlags flags;
    flags.setFlags(bits);
    return flags;
}

sys::Storage storage(quint8 index)
{
    // The index goes into the third argument, giving 1000, 1001 and so on. Entries therefore
    // differ, and comparing two lists also shows a lost or reordered entry.
    return sys::Storage(id::Component::OnBoardComputer, storageFlags(0x05), 1000u + index, 64000000u);
}

// Appends without an upper limit, so a list may hold more entries than its binary form carries;
// StoragesCappedAtTen relies on that with 11. The cast to quint8 makes entries repeat once count
// exceeds 256.
sys::Storages storages(int count)
{
    sys::Storages value;
    for (int i = 0; i < count; ++i)
        value.editStorages().append(storage(quint8(i)));
    return value;
}

// Fills the two lists independently so their sizes add up visibly. An entry takes 7 bytes and a
// list one count byte, so hardware(1, 0) gives 1 + 7 + 1 = 9 bytes and hardware(2, 3) gives 1 + 14
// + 1 + 21 = 37.
sys::HardwareTemperatures hardware(int temperatures, int humidities)
{
    sys::HardwareTemperatures value;
    for (int i = 0; i < temperatures; ++i)
        value.editTemperatures().append(sys::HardwareTemperature(id::Device(id::Component::Battery, quint8(i)),
                                                                 qual::FloatValue(31.5f + float(i), qual::Status())));
    // Humidities share one value and differ only in the device index, whereas temperatures rise by
    // one degree per entry.
    for (int i = 0; i < humidities; ++i)
        value.editHumidities().append(sys::HardwareHumidity(id::Device(id::Component::Avionics, quint8(i)),
                                                            qual::FloatValue(40.25f, qual::Status())));
    return value;
}

} // namespace

TEST(SystemFamily, IdentityAndMessages)
{
    sys::SystemFamily family;
    // An empty type marks a message that carries no record, as with the three Get messages. The id
    // is written out per row because the numbering skips 6.
    checkFamily(family, 5, 1, 0x5E44, "SystemFamily",
                {{1, "SetDateTime", "sys::SetDateTime"},
                 {2, "HardwareTemperatures", "sys::HardwareTemperatures"},
                 {3, "Storage", "sys::Storage"},
                 {4, "Storages", "sys::Storages"},
                 {5, "GetStorages", {}},
                 {7, "GetStats", {}},
                 {8, "Stats", "sys::Stats"},
                 {9, "StandbyRequest", "sys::StandbyRequest"},
                 {10, "Standby", "sys::Standby"},
                 {11, "TimeSync", "sys::TimeSync"},
                 {12, "ComponentsStatus", "sys::ComponentsStatus"},
                 {13, "GetComponentsStatus", {}},
                 {14, "ComponentStatus", "sys::ComponentStatus"},
                 {15, "UsbConfig", "sys::UsbConfig"},
                 {16, "SetPowerSaving", "sys::PowerSaving"},
                 {17, "ObcTimeSync", "sys::ObcTimeSync"}});
    EXPECT_EQ(sys::SystemFamily::Hash, 0x5E44);
    // Comes to 65 for 16 messages. The expected count grows by four per message, so a message
    // added to the family changes this line as well as the table above.
    EXPECT_EQ(ownMethods(family), 16 + 1 + 3 * 16);
    EXPECT_EQ(sys::SystemFamily::SetPowerSavingId, 16);
    EXPECT_EQ(sys::SystemFamily::ObcTimeSyncId, 17);

    // The gap at 6.
    EXPECT_EQ(family.messageName(6), "Unknown(0x06)");
    // The capture must be alive before deliver runs, since the log line is the only sign here that
    // the id was rejected.
    veldratest::LogCapture log;
    deliver(family, 6, hex("01"));
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 6 for family 5"}));
}

TEST(SystemFamily, EnumsAndBitfields)
{
    // List position matches the numeric value wherever other tests use one: Ok is 2 in
    // JsonSpellings, Failed is written as 07 in VersionGates, and 9 is the first value past the
    // end.
    checkEnum<sys::Status>(
        {"Unknown", "Booting", "Ok", "ShuttingDown", "TimedOut", "Overheating", "Degraded", "Failed", "Updating"});
    checkEnum<sys::ObcUsbMode>({"Host", "Device"});
    // The last number is the bit position, so a raw 0x01 reads as mounted alone; the middle string
    // is the JSON key.
    checkBitfield<sys::StorageFlags>({{"Mounted", "mounted", 0},
                                      {"AlmostFull", "almost_full", 1},
                                      {"Full", "full", 2},
                                      {"NoCard", "no_card", 3},
                                      {"Error", "error", 4}});
    checkBitfield<sys::PowerSavingFlags>({{"AutoShutdown", "auto_shutdown", 0},
                                          {"ModemAirShutdown", "modem_air_shutdown", 1},
                                          {"LidarShutdown", "lidar_shutdown", 2}});
    veldratest::LogCapture log;
    // A flag is matched by its whole name: "Lidar" is only the start of LidarShutdown, so the
    // result is 0 plus one log line.
    EXPECT_EQ(sys::PowerSavingFlags::fromString("Lidar"), 0);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"Lidar\" for bitfield PowerSavingFlags"}));
}

TEST(SystemFamily, Records)
{
    sys::PowerSavingFlags saving;
    // Only bit 1 is set, which is why the PowerSaving text below ends in 0x2.
    saving.setModemAirShutdown(true);
    sys::ComponentsStatus components;
    components.editComponents().append(sys::ComponentStatus(id::Device(id::Component::Lidar, 2), sys::Status::Degraded));
    components.editComponents().append(sys::ComponentStatus(id::Device(id::Component::Camera, 0), sys::Status::Ok));

    // The number is the payload size at version 1, and the optional string is the exact text form.
    // Sizes follow from the fields: a Storage is 1 + 1 + 4 + 4 = 10 bytes, two of them in a list 1
    // + 2 * 10 = 21, and two component states 1 + 2 * 3 = 7. In the text only the record name is
    // followed by a line break; the fields run on, separated by "- ".
    checkRecords(5, 1,
                 {{record(sys::SetDateTime(1700000000ull)), 8, "SetDateTime:\n- SecsSinceEpoch = 1700000000"},
                  {record(sys::ComponentStatus(id::Device(id::Component::Esc, 3), sys::Status::Overheating)), 3},
                  {record(components), 7},
                  {record(sys::ComponentsStatus()), 1, "ComponentsStatus:\n- Components = "},
                  {record(sys::HardwareTemperature(id::Device(id::Component::Battery, 1),
                                                   qual::FloatValue(-3.5f, qual::Status()))),
                   7},
                  {record(hardware(1, 0)), 9},
                  {record(hardware(2, 3)), 37},
                  {record(storage(4)), 10},
                  {record(storages(2)), 21},
                  {record(sys::Stats(3600, 12, 1)), 12,
                   "Stats:\n- TotalFligthTime = 3600- TotalArmingCount = 12- TotalCollisionsCount = 1"},
                  {record(sys::StandbyRequest(1700000000123456ull, 1700000000u, 5000u)), 16,
                   "StandbyRequest:\n- CurrentObcTimeUs = 1700000000123456- CurrentUtcTimeS = 1700000000"
                   "- TimeToRespondMs = 5000"},
                  {record(sys::Standby(1ull, 2u, 30000u)), 16,
                   "Standby:\n- CurrentObcTimeUs = 1- CurrentUtcTimeS = 2- ShutDownDelayMs = 30000"},
                  {record(sys::TimeSync(-250, id::Component::Avionics, id::Component::OnBoardComputer)), 10},
                  {record(sys::UsbConfig(sys::ObcUsbMode::Device)), 1, "UsbConfig:\n- Mode = ObcUsbMode = Device"},
                  {record(sys::PowerSaving(saving)), 1, "PowerSaving:\n- Flags = PowerSavingFlags = 0x2"},
                  {record(sys::ObcTimeSync(42)), 8, "ObcTimeSync:\n- Timesync = 42"}});

    EXPECT_EQ(sys::TimeSync().toString(),
              "TimeSync:\n- OffsetUs = 0- From = Component = Unknown- To = Component = Unknown");
    // QJsonObject returns its keys sorted, so these lists check the spelling of the keys and say
    // nothing about the order on the wire.
    EXPECT_EQ(sys::Storage().toJson().toObject().keys(),
              QStringList({"component", "flags", "remaining_capacity", "total_capacity"}));
    EXPECT_EQ(sys::StandbyRequest().toJson().toObject().keys(),
              QStringList({"current_obc_time_us", "current_utc_time_s", "time_to_respond_ms"}));
}

TEST(SystemFamily, VersionGates)
{
    // Family 5 at 2 moves nothing; reading an empty payload keeps the defaults.
    const WireVersions two(5, 2);
    // The values are non-zero, so an empty result can only come from the version and not from
    // default fields being skipped.
    sys::Stats stats(1, 2, 3);
    EXPECT_TRUE(stats.toBinary(&two).isEmpty());
    sys::Stats read;
    EXPECT_TRUE(read.fromBinary(QByteArray(), &two));
    EXPECT_EQ(read, sys::Stats());

    // The device inside gates with family 2: at 3 only the status byte moves.
    WireVersions mixed(5, 1);
    // Versions are looked up per family. The record normally takes 3 bytes, two for the device and
    // one for the status; with family 2 at 3 the device writes nothing and 07, the value of
    // Failed, remains.
    mixed.set(2, 3);
    const sys::ComponentStatus status(id::Device(id::Component::Lidar, 1), sys::Status::Failed);
    EXPECT_EQ(status.toBinary(&mixed), hex("07"));

    // A default HardwareTemperature: the identifier's "Unknown" default changes nothing.
    const sys::HardwareTemperature temperature;
    EXPECT_EQ(temperature.identifier(), id::Device(id::Component::Unknown, 0));
    EXPECT_EQ(temperature.value(), qual::FloatValue(0.0f, qual::Status()));
    // Seven zero bytes: two for the device, four for the float and one for its status.
    EXPECT_EQ(temperature.toBinary(nullptr), QByteArray(7, '\0'));
}

TEST(SystemFamily, StoragesCappedAtTen)
{
    const sys::Storages eleven = storages(11);
    const QByteArray bytes = eleven.toBinary(nullptr);
    // One count byte plus ten entries of 10 bytes each; the eleventh entry is not written.
    EXPECT_EQ(bytes.size(), 101);
    // The count must agree with the entries written, not with the list in memory, or a reader
    // would expect an eleventh entry.
    EXPECT_EQ(quint8(bytes.at(0)), 10);
    // The cap belongs to the binary form alone; JSON still carries all 11.
    EXPECT_EQ(eleven.toJson().toObject().value("storages").toArray().size(), 11);
    sys::Storages read;
    EXPECT_TRUE(read.fromBinary(bytes, nullptr));
    // The entries are numbered from 1000, so equality proves that the first ten were kept and the
    // last one dropped.
    EXPECT_EQ(read, storages(10));
}

TEST(SystemFamily, StorageFlagsKeepUnnamedBitsInBinaryOnly)
{
    sys::Storage received;
    // Byte 0 is the component, byte 1 the flags, and the remaining eight hold the two capacities.
    // 0xE1 sets bit 0, which is named, and bits 5 to 7, which are not.
    EXPECT_TRUE(received.fromBinary(hex("03 E1 00 00 00 00 00 00 00 00"), nullptr));
    EXPECT_EQ(received.flags().flags(), 0xE1);
    EXPECT_EQ(received.toBinary(nullptr).mid(1, 1), hex("E1"));
    EXPECT_EQ(received.flags().toString(), "StorageFlags = 0xe1");
    const QJsonObject json = received.flags().toJson().toObject();
    EXPECT_EQ(json, QJsonObject({{"mounted", true}, {"almost_full", false}, {"full", false}, {"no_card", false},
                                 {"error", false}}));
    sys::Storage copied;
    // A trip through JSON loses bits 5 to 7, since only the five named flags have keys: 0xE1 comes
    // back as 0x01.
    EXPECT_TRUE(copied.fromJson(received.toJson()));
    EXPECT_EQ(copied.flags().flags(), 0x01);
}

TEST(SystemFamily, StatusAndUsbBytes)
{
    sys::ComponentStatus status;
    // Status 9 lies one past the last item. Decoding accepts it and keeps the number, so writing
    // the record again yields the same bytes.
    EXPECT_TRUE(status.fromBinary(hex("03 00 09"), nullptr));
    EXPECT_EQ(status.status().toInt(), 9);
    EXPECT_EQ(status.toBinary(nullptr), hex("03 00 09"));
    {
        veldratest::LogCapture log;
        EXPECT_EQ(status.toJson().toObject().value("status"), QJsonValue(QString()));
        EXPECT_EQ(status.status().toString(), "Status = ");
        // One warning comes from toJson and one from toString. The toInt and toBinary calls above
        // ran before this capture started.
        EXPECT_EQ(log.find(QtWarningMsg, "No matching value in Status enum value 9").size(), 2);
    }

    sys::UsbConfig usb;
    // A two-item enum does not keep its raw byte the way Status does: 02 is read as Device and
    // written back as 01.
    EXPECT_TRUE(usb.fromBinary(hex("02"), nullptr));
    EXPECT_EQ(usb.mode(), sys::ObcUsbMode::Device);
    EXPECT_EQ(usb.toBinary(nullptr), hex("01"));
}

TEST(SystemFamily, JsonSpellings)
{
    // "OK" is the definition's spelling; JSON and text say "Ok".
    QJsonObject json = sys::ComponentStatus(id::Device(), sys::Status::Ok).toJson().toObject();
    EXPECT_EQ(json.value("status"), QJsonValue("Ok"));
    json.insert("status", "OK");
    // Starting from Failed shows that an unmatched name overwrites the old status with Unknown
    // instead of leaving it alone.
    sys::ComponentStatus read(id::Device(), sys::Status::Failed);
    {
        veldratest::LogCapture log;
        // The return value stays true for an unknown name, so a caller learns of it only from the
        // log and the resulting Unknown.
        EXPECT_TRUE(read.fromJson(json));
        EXPECT_EQ(log.texts(), QStringList({"No matching value in Status enum for \"OK\""}));
    }
    EXPECT_EQ(read.status(), sys::Status::Unknown);
    json.insert("status", "Ok");
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(read.status().toInt(), 2);

    // totalFligthTime everywhere; the corrected spelling is not read.
    const QJsonObject stats = sys::Stats(3600, 2, 0).toJson().toObject();
    EXPECT_EQ(stats.keys(), QStringList({"total_arming_count", "total_collisions_count", "total_fligth_time"}));
    // The fives make a reset visible: keys missing from the JSON set their fields to 0 rather than
    // keeping the previous value.
    sys::Stats corrected(5, 5, 5);
    EXPECT_TRUE(corrected.fromJson(QJsonObject({{"total_flight_time", 3600}, {"total_arming_count", 2}})));
    EXPECT_EQ(corrected, sys::Stats(0, 2, 0));
}

TEST(SystemFamily, ShortStatsDecodeNothing)
{
    sys::SystemFamily family;
    QSignalSpy stats(&family, &sys::SystemFamily::statsReceived);
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    veldratest::LogCapture log;
    // Eleven bytes is one short of the 12 a Stats needs. The decode fails as a whole, so neither
    // the typed signal nor the general one is emitted.
    deliver(family, sys::SystemFamily::StatsId, QByteArray(11, '\x01'));
    EXPECT_EQ(log.texts(), QStringList({"Failed to deserialize message: 8"}));
    EXPECT_EQ(stats.count(), 0);
    EXPECT_EQ(records.count(), 0);

    // Thirteen bytes decode the first twelve.
    deliver(family, sys::SystemFamily::StatsId, hex("10 0E 00 00 07 00 00 00 01 00 00 00 FF"));
    // Stops the test if nothing was received, because lastRecord needs an emission to read from.
    ASSERT_EQ(stats.count(), 1);
    // Little-endian 10 0E 00 00 is 0x0E10 = 3600, followed by 7 and 1; the trailing FF is ignored
    // and is not an error.
    EXPECT_EQ(lastRecord<sys::Stats>(stats), sys::Stats(3600, 7, 1));
}
