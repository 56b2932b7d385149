/*
 * Pins family 6, which carries battery status and battery history, by checking sizes, byte
 * positions, JSON and decoding at different versions. The helpers build one status with two cells
 * and history records with a chosen number of cells, and the tests encode these, change a byte or
 * the version, and compare what comes back. Version 2 of the status ends with two probe values
 * where older versions have a single temperature, so bytes have to be decoded with the version
 * they were written with. Values outside the expected range are used on purpose, to show which
 * ones pass unchanged and which are reduced.
 */
#include "VehicleChecks.h"

#include <powerwire/BatteryAdvanced.h>
#include <powerwire/BatteryFlags.h>
#include <powerwire/BatteryHistoryCycleBegin.h>
#include <powerwire/BatteryHistoryCycleEnd.h>
#include <powerwire/BatteryHistoryRecord.h>
#include <powerwire/BatteryHistoryStartDownload.h>
#include <powerwire/BatteryStatus.h>
#include <powerwire/PowerFamily.h>
#include <powerwire/PowerStatus.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace vehicletest;

namespace {

qual::FloatValue floatValue(float value)
{
    return qual::FloatValue(value, qual::Status());
}

pwr::BatteryStatus twoCells()
{
    // The constructor takes the two probes but no temperature, so that is set afterwards. With all
    // three present one record can be encoded in both layouts, and the values 30.5, 31.5 and 32.5
    // show which of them travelled.
    pwr::BatteryStatus status(qual::Uint8Value(80, qual::Status()), qual::Uint32Value(4200, qual::Status()),
                              qual::Uint16Value(24100, qual::Status()), qual::Uint32Value(12, qual::Status()),
                              {qual::Uint16Value(4010, qual::Status()), qual::Uint16Value(4020, qual::Status())},
                              floatValue(31.5f), floatValue(32.5f), pwr::PowerStatus());
    status.setTemperature(floatValue(30.5f));
    return status;
}

// Cell voltages rise with the index, so a lost or shifted cell shows up in a comparison. A count
// of 7 is one more than the wire format carries.
pwr::BatteryHistoryRecord historyRecord(int cells)
{
    pwr::BatteryHistoryRecord record;
    record.setCycle(12);
    record.setRecordIndex(7);
    record.editTimeBms() = kelnetqt::Array<quint8, 6>({24, 5, 17, 9, 30, 59});
    record.setSoc(150);
    record.setCurrent(-25);
    record.setFaultCode(0x0102030405060708ull);
    for (int i = 0; i < cells; ++i)
        record.editCellVoltage().append(quint16(3900 + i));
    record.editTemperature()[0] = -5;
    record.editTemperature()[1] = 40;
    return record;
}

} // namespace

TEST(PowerFamily, IdentityAndMessages)
{
    EXPECT_EQ(pwr::PowerFamily::Id, 6);
    EXPECT_EQ(pwr::PowerFamily::Version, 2);
    EXPECT_EQ(pwr::PowerFamily::Hash, 0xFFAC);
    const std::vector<std::pair<int, int>> ids = {
        {pwr::PowerFamily::BatteryStatusId, 1},
        {pwr::PowerFamily::BatteryAdvancedId, 2},
        {pwr::PowerFamily::GetBatteryAdvancedId, 3},
        {pwr::PowerFamily::BatteryHistoryStartDownloadId, 4},
        {pwr::PowerFamily::BatteryHistoryStopDownloadId, 5},
        {pwr::PowerFamily::BatteryHistoryCycleBeginId, 6},
        {pwr::PowerFamily::BatteryHistoryCycleEndId, 7},
        {pwr::PowerFamily::BatteryHistoryRecordId, 8}};
    for (const auto& [constant, id] : ids)
        EXPECT_EQ(constant, id);

    QObject parent;
    pwr::PowerFamily family(&parent);
    EXPECT_EQ(family.parent(), &parent);
    checkFamily(family, 6, 2, 0xFFAC, "PowerFamily",
                {{1, "BatteryStatus", "pwr::BatteryStatus"},
                 {2, "BatteryAdvanced", "pwr::BatteryAdvanced"},
                 {3, "GetBatteryAdvanced", {}},
                 {4, "BatteryHistoryStartDownload", "pwr::BatteryHistoryStartDownload"},
                 {5, "BatteryHistoryStopDownload", {}},
                 {6, "BatteryHistoryCycleBegin", "pwr::BatteryHistoryCycleBegin"},
                 {7, "BatteryHistoryCycleEnd", "pwr::BatteryHistoryCycleEnd"},
                 {8, "BatteryHistoryRecord", "pwr::BatteryHistoryRecord"}});
    checkOwnMethods(family, 8);
    EXPECT_EQ(family.messageName(9), "Unknown(0x09)");

    // A message without payload signals whatever its content.
    QSignalSpy advanced(&family, &pwr::PowerFamily::getBatteryAdvancedReceived);
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(6, 3), hex("01 02 03")), kelnetqt::Header());
    EXPECT_EQ(advanced.count(), 1);
}

TEST(PowerFamily, RecordSizes)
{
    // The sizes are for version 2 and for the versions below it. A status without cells takes 27
    // bytes and each cell adds 3, so two cells give 33. The older layout is 5 bytes shorter, with
    // one float value in place of two. History records stop growing at six cells: 30 + 6 * 2 = 42.
    checkBands(6, 2,
               {{record(twoCells()), 33, 28},
                {record(pwr::BatteryStatus()), 27, 22},
                {record(pwr::BatteryAdvanced()), 19, 19},
                {record(pwr::BatteryHistoryStartDownload()), 4, 4},
                {record(pwr::BatteryHistoryCycleBegin()), 6, 6},
                {record(pwr::BatteryHistoryCycleEnd()), 6, 6},
                {record(pwr::BatteryHistoryRecord()), 30, 30},
                {record(historyRecord(6)), 42, 42},
                {record(historyRecord(7)), 42, 42}});
    // The qualified values follow their own family's gate.
    WireVersions qualified(19, 1);
    // With family 19 at version 1 the qualified values write nothing. The cell count byte and the
    // status flag remain, hence 2.
    EXPECT_EQ(twoCells().toBinary(&qualified).size(), 2);
}

TEST(PowerFamily, ProbesOrTemperatureByVersion)
{
    pwr::BatteryStatus status = twoCells();
    // The layouts part at offset 22, after 15 bytes for the four leading values, 1 for the cell
    // count and 2 * 3 for the cells. Two 5-byte probes follow in the new layout, one 5-byte
    // temperature in the old.
    const QByteArray two = status.toBinary(nullptr);
    const WireVersions one(6, 1);
    const QByteArray old = status.toBinary(&one);
    // The tail: probes then the status flag, or the temperature then the flag.
    EXPECT_EQ(two.mid(22, 10), floatValue(31.5f).toBinary(nullptr) + floatValue(32.5f).toBinary(nullptr));
    EXPECT_EQ(old.mid(22, 5), floatValue(30.5f).toBinary(nullptr));

    // What a layout does not carry is left at its default: the probes when reading old bytes, the
    // temperature when reading new ones.
    pwr::BatteryStatus fromOld;
    EXPECT_TRUE(fromOld.fromBinary(old, &one));
    EXPECT_EQ(fromOld.temperature(), floatValue(30.5f));
    EXPECT_EQ(fromOld.tempProbe1(), qual::FloatValue());
    EXPECT_EQ(fromOld.tempProbe2(), qual::FloatValue());

    pwr::BatteryStatus fromNew;
    EXPECT_TRUE(fromNew.fromBinary(two, nullptr));
    EXPECT_EQ(fromNew.temperature(), qual::FloatValue());
    EXPECT_EQ(fromNew.tempProbe2(), floatValue(32.5f));
    EXPECT_EQ(fromNew.cellVoltage().size(), 2);

    // JSON holds all nine keys whatever the version.
    EXPECT_EQ(status.toJson().toObject().keys(),
              QStringList({"cell_voltage", "current", "remaining_capacity", "remaining_percent", "status_flag",
                           "temp_probe_1", "temp_probe_2", "temperature", "voltage"}));
}

TEST(PowerFamily, StatusFlagTravelsAsABool)
{
    EXPECT_EQ(pwr::PowerStatus::Count, 1);
    EXPECT_EQ(pwr::BatteryStatus().statusFlag(), pwr::PowerStatus::Unknown);
    EXPECT_EQ(pwr::PowerStatus().toString(), "PowerStatus = Unknown");

    pwr::BatteryStatus status = twoCells();
    // fromInt accepts 7 although Unknown, 0, is the one item. On the wire it becomes 01 and comes
    // back as 1, which has no name either, so toString and toJson each log a warning.
    EXPECT_TRUE(status.editStatusFlag().fromInt(7));
    const QByteArray bytes = status.toBinary(nullptr);
    EXPECT_EQ(bytes.right(1), hex("01"));

    pwr::BatteryStatus read;
    EXPECT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read.statusFlag().toInt(), 1);
    veldratest::LogCapture log;
    EXPECT_EQ(read.statusFlag().toString(), "PowerStatus = ");
    EXPECT_EQ(read.statusFlag().toJson(), QJsonValue(QString()));
    EXPECT_EQ(log.find(QtWarningMsg, "No matching value in PowerStatus enum value").size(), 2);

    // A name that is no item reads as Unknown.
    QJsonObject json = status.toJson().toObject();
    json.insert("status_flag", "Charging");
    // The flag in read is 1 at this point, so the 0 below shows a reset and not an old value left
    // over. The unknown name does not make the record as a whole fail.
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(read.statusFlag().toInt(), 0);
}

TEST(PowerFamily, BatteryFlags)
{
    checkBitfield<pwr::BatteryFlags>({{"HighCycles", "high_cycles", 0}});
    pwr::BatteryFlags flags;
    EXPECT_FALSE(flags.flags());
    flags.setHighCycles(true);
    EXPECT_EQ(flags.toBinary(nullptr), hex("01"));
    EXPECT_EQ(flags.toString(), "BatteryFlags = 0x1");
    EXPECT_EQ(flags.toJson().toObject(), QJsonObject({{"high_cycles", true}}));
    EXPECT_EQ(pwr::BatteryFlags().toString(), "BatteryFlags = 0x0");

    pwr::BatteryFlags read;
    // A bitfield of one bit travels as a bool too. 0x80 leaves bit 0 clear, yet HighCycles reads
    // as set because the byte is not zero.
    EXPECT_TRUE(read.fromBinary(hex("80"), nullptr));
    EXPECT_TRUE(read.highCycles());
    EXPECT_EQ(read, flags);

    EXPECT_EQ(pwr::BatteryFlags::toString(pwr::BatteryFlags::HighCycles), "HighCycles");
    EXPECT_EQ(pwr::BatteryFlags::toString(pwr::BatteryFlags::Bits(1)), QString());
    veldratest::LogCapture log;
    EXPECT_EQ(pwr::BatteryFlags::fromString("highCycles"), 0);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"highCycles\" for bitfield BatteryFlags"}));
}

TEST(PowerFamily, HistoryRecordCarriedRaw)
{
    const pwr::BatteryHistoryRecord seven = historyRecord(7);
    const QByteArray bytes = seven.toBinary(nullptr);
    EXPECT_EQ(bytes.size(), 42);
    // Byte 27 is the cell count, 6 although seven cells were supplied. Twelve bytes of voltages
    // follow, and the two signed temperatures close the record, -5 as FB and 40 as 28.
    EXPECT_EQ(bytes.at(27), 6);
    EXPECT_EQ(bytes.mid(6, 6), hex("18 05 11 09 1E 3B"));
    EXPECT_EQ(bytes.right(2), hex("FB 28"));

    // A count above six reads six values; soc above 100 and a negative current pass.
    QByteArray counted = bytes;
    counted[27] = char(200);
    pwr::BatteryHistoryRecord read;
    EXPECT_TRUE(read.fromBinary(counted, nullptr));
    EXPECT_EQ(read, historyRecord(6));
    EXPECT_EQ(read.soc(), 150);
    EXPECT_EQ(read.current(), -25);

    // Out-of-range download bounds travel as they are.
    const pwr::BatteryHistoryStartDownload start(0xFFFF, 3);
    EXPECT_EQ(start.toBinary(nullptr), hex("FF FF 03 00"));
    EXPECT_EQ(pwr::BatteryHistoryStartDownload().toString(),
              "BatteryHistoryStartDownload:\n- StartingCycle = 0- CycleCount = 0");
}
