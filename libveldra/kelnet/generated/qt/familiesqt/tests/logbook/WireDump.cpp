// Prints the binary form of a set of logbook family values, one "name hex"
// line each, for golden_bytes.py to compare with Python's struct packing.

#include "../FamilyChecks/WireDump.h"

#include <logbookwire/Alert.h>
#include <logbookwire/BatteryStatistics.h>
#include <logbookwire/ComponentIdentification.h>
#include <logbookwire/Flight.h>
#include <logbookwire/FlightDescriptor.h>
#include <logbookwire/FlightList.h>
#include <logbookwire/GetFlight.h>
#include <logbookwire/GetFlightList.h>
#include <logbookwire/LidarAlertCount.h>
#include <logbookwire/MotorStatistics.h>
#include <logbookwire/RadiationStatistics.h>
#include <logbookwire/RobotIdentification.h>
#include <logbookwire/TimeSync.h>

namespace {

using namespace wiredump;

// Takes the type from its argument, which keeps the long constructor calls below short. Where a
// plain literal would give the wrong type, the call names it: some(10) would be an optional int,
// so the 64-bit fields use some<qint64>(10).
template <typename T>
kelnetqt::Optional<T> some(const T& value)
{
    return kelnetqt::Optional<T>(value);
}

void printMessages()
{
    lgbk::FilterFlags all;
    all.setFlags(0x07);
    print("get_flight_list", lgbk::GetFlightList(0, 512, all, QString()));
    lgbk::FlightList list(1100, 1024, {});
    list.editFlights().append(lgbk::VersionedUid(lgbk::FlightUid(QString("ab")), 3));
    // Three characters that take five bytes in UTF-8, which shows whether the length counts bytes
    // or characters. The escape \xa9 ends where it should because the t after it is not a hex
    // digit. 65535 fills both version bytes.
    list.editFlights().append(lgbk::VersionedUid(lgbk::FlightUid(QString::fromUtf8("\xc3\xa9t\xc3\xa9")), 65535));
    print("flight_list", list);
    print("get_flight", lgbk::GetFlight(lgbk::FlightUid(QString("uid-7"))));
    print("flight", lgbk::Flight(lgbk::FlightUid(QString("u")), 2, QString(R"({"alerts":[]})")));
}

void printRecords()
{
    print("component_identification",
          lgbk::ComponentIdentification({}, some(kelnetqt::String<40>(QString("A1"))), {}, {}));
    print("lidar_alert_count", lgbk::LidarAlertCount(7, 3));
    // The negative time covers the sign across all eight bytes, and the other one needs more than
    // 32 bits.
    print("alert", lgbk::Alert(sfty::AlertType(sfty::AlertType::Value(2)), sfty::AlertCriticality::Critical,
                               -1, 1718012345678901));
    // Absent and present optionals alternate around the plain -20, so a misplaced flag shifts the
    // bytes after it and shows up in the comparison.
    print("time_sync", lgbk::TimeSync(some<qint64>(10), {}, -20, {}, some<qint64>(1) , {}));
    print("radiation", lgbk::RadiationStatistics(lgbk::StatisticsDistribution(0.1f, 2.5f, 0.75f, 0.01f), 1.25f, 3000.5f));

    // One optional is absent between present ones, and two cells out of a possible twelve show
    // that the list is written by its count and not padded to its capacity.
    lgbk::BatteryStatistics battery(80, 35, 5200, 5400, 120, 410.5f, some(-2.5f), 41.0f, 0.03f, some(12.5f), {},
                                    some(30.0f), some(kelnetqt::Vector<float, 12>({3.9f, 3.85f})));
    print("battery", battery);
    // The same record at version 8 ends before the four fields that arrive with version 9.
    const kelnetqt::FamiliesVersion eight = versionOf(9, 8);
    print("battery_v8", battery, &eight);

    // 0xDEADBEEF has four different bytes, so a wrong byte order can't go unnoticed. The arm time
    // of 5 appears in the first dump and is left out at version 6.
    lgbk::MotorStatistics motor(lgbk::StatisticsDistribution(20, 45, 30, 4), lgbk::StatisticsDistribution(), 1.5f,
                                -1.5f, 0.125f, 0xDEADBEEFu, some<quint32>(5));
    print("motor", motor);
    const kelnetqt::FamiliesVersion six = versionOf(9, 6);
    print("motor_v6", motor, &six);

    // One value dumped in three layouts: without a table it has both ssd and reserved, at version
    // 7 it has ssd alone, and at version 3 neither.
    lgbk::RobotIdentification identification;
    identification.setSsd(some(lgbk::ComponentIdentification(some(kelnetqt::String<40>(QString("S"))), {}, {}, {})));
    identification.setReserved(some(true));
    print("identification", identification);
    const kelnetqt::FamiliesVersion seven = versionOf(9, 7);
    print("identification_v7", identification, &seven);
    const kelnetqt::FamiliesVersion three = versionOf(9, 3);
    print("identification_v3", identification, &three);

    // some(false) is a present value and takes a flag and a zero byte, unlike an absent one, which
    // is just a zero flag. The two are easy to confuse in the hex.
    lgbk::FlightDescriptor descriptor(QString("flight-1"), 4, 12, 1, some(kelnetqt::String<45>(QString("Tank"))), {},
                                      QString("F"), 9, 1718012345u, 321.5f, some(false),
                                      some(lgbk::GeoPosition(46.5219, 6.6323, 123.4f)));
    print("descriptor", descriptor);
}

} // namespace

int main()
{
    printMessages();
    printRecords();
    return 0;
}
