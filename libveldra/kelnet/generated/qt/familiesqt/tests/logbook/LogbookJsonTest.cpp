// The record pattern's JSON rules on logbook records: integers of each
// width, texts cut on the wire but whole in JSON, float lists compared by
// their bits, and optionals missing or null.

#include "FamilyChecks.h"

#include <logbookwire/BatteryStatistics.h>
#include <logbookwire/FlightDescriptor.h>
#include <logbookwire/FlightUid.h>
#include <logbookwire/GetFlightList.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace familytest;

TEST(LogbookJson, Uint32KeepsItsBits)
{
    lgbk::FlightDescriptor descriptor;
    // The largest quint32 has all 32 bits set, which read as a signed number is -1, and that is
    // what JSON holds. Reading turns -1 back into the same bits.
    descriptor.setSessionCount(4294967295u);
    const QJsonObject written = descriptor.toJson().toObject();
    EXPECT_EQ(written.value("session_count"), QJsonValue(-1));
    lgbk::FlightDescriptor read;
    read.fromJson(written);
    EXPECT_EQ(read.sessionCount(), 4294967295u);

    struct Case
    {
        const char* name;
        QJsonValue value;
        quint32 expected;
    };
    // Each value is read into a 32-bit and an 8-bit field. 3000000000 would fit a quint32 but
    // passes the signed limit of 2147483647, so it gives 0, as do fractions, texts and booleans.
    // The last case is accepted, and the 8-bit phase keeps its low byte: 0x7FFFFFFF becomes 255.
    for (const Case& c : {Case{"beyond int32", QJsonValue(3000000000.0), 0u}, Case{"fraction", QJsonValue(2.5), 0u},
                          Case{"text", QJsonValue("12"), 0u}, Case{"bool", QJsonValue(true), 0u},
                          Case{"whole", QJsonValue(2147483647), 2147483647u}}) {
        SCOPED_TRACE(c.name);
        lgbk::FlightDescriptor value;
        // Starting from 9 shows that a refused value overwrites the field with 0 instead of
        // leaving it alone.
        value.setFlightCount(9);
        value.fromJson(QJsonObject({{"flight_count", c.value}, {"phase", c.value}}));
        EXPECT_EQ(value.flightCount(), c.expected);
        EXPECT_EQ(value.phase(), quint8(c.expected));
    }
}

TEST(LogbookJson, TextsCutOnlyOnTheWire)
{
    // 39 ASCII letters and é: the letter would pass 40 bytes and is dropped whole.
    const QString text = QString(39, 'u') + QChar(0xE9);
    const lgbk::FlightUid uid(text);
    const QByteArray bytes = uid.toBinary(nullptr);
    // The first byte is the length, 39, counted after the cut. It has to match the bytes that
    // follow, or a reader would take the next field's bytes for text.
    EXPECT_EQ(bytes, QByteArray(1, 39) + QByteArray(39, 'u'));
    EXPECT_EQ(uid.toJson().toObject().value("value").toString(), text);
    lgbk::FlightUid read;
    read.fromJson(uid.toJson());
    EXPECT_EQ(read.value().value(), text);

    // JSON reads texts longer than the capacity whole.
    lgbk::GetFlightList request;
    request.fromJson(QJsonObject({{"filter", QString(2000, 'f')}}));
    EXPECT_EQ(request.filter().value().size(), 2000);
}

TEST(LogbookJson, CellVoltagesComparedByBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lgbk::BatteryStatistics battery;
    // As floats, NaN differs from itself, so a list holding one would not even equal its own copy.
    // Comparing the bits makes the copy and the record read from the wire equal.
    battery.setMinCellVoltage(kelnetqt::Optional<kelnetqt::Vector<float, 12>>({3.6f, nan, 0.0f}));
    const lgbk::BatteryStatistics copy = battery;
    EXPECT_EQ(copy, battery);
    lgbk::BatteryStatistics wire;
    ASSERT_TRUE(wire.kelnetqt::Serializable::fromBinary(battery.toBinary(nullptr), nullptr));
    EXPECT_EQ(wire, battery);
    EXPECT_TRUE(std::isnan(wire.minCellVoltage().value().at(1)));

    lgbk::BatteryStatistics negativeZero = battery;
    // The reverse case: 0.0f and -0.0f are equal as floats but differ in the sign bit, so the
    // lists differ.
    negativeZero.editMinCellVoltage().editValue()[2] = -0.0f;
    EXPECT_NE(negativeZero, battery);

    // A NaN in a plain float field is unequal to itself.
    lgbk::BatteryStatistics nanPower;
    nanPower.setMaxPower(nan);
    EXPECT_NE(nanPower, nanPower);
}

TEST(LogbookJson, OptionalsMissingOrNull)
{
    lgbk::BatteryStatistics battery;
    // Both optionals are set beforehand, because a fresh record could not show the difference
    // between a key that is missing and one that is null.
    battery.setMinTemperature(kelnetqt::Optional<float>(-4.5f));
    battery.setMaxCurrent(kelnetqt::Optional<float>(12.0f));
    battery.fromJson(QJsonObject({{"max_current", QJsonValue::Null}, {"average_power", 80}}));
    EXPECT_TRUE(battery.minTemperature().isPresent()) << "a missing key keeps the value";
    EXPECT_EQ(battery.minTemperature().value(), -4.5f);
    EXPECT_FALSE(battery.maxCurrent().isPresent()) << "null makes it absent";
    EXPECT_TRUE(battery.averagePower().isPresent());
    // The JSON number 80 is whole, and a float field takes it as 80.0.
    EXPECT_EQ(battery.averagePower().value(), 80.0f);

    const QJsonObject written = battery.toJson().toObject();
    // Absent optionals are left out of the object rather than written as null, while a plain field
    // such as start_percent is written even at 0. Since a missing key keeps the reader's value,
    // reading into a used record does not clear these optionals.
    EXPECT_FALSE(written.contains("max_current"));
    EXPECT_FALSE(written.contains("min_cell_voltage"));
    EXPECT_TRUE(written.contains("min_temperature"));
    EXPECT_EQ(written.value("start_percent"), QJsonValue(0));

    // A float is written widened exactly to a double.
    lgbk::BatteryStatistics tenth;
    tenth.setMaxPower(0.1f);
    // 0.1f is about 0.100000001490116 as a double, so comparing with the double 0.1 would fail.
    EXPECT_EQ(tenth.toJson().toObject().value("max_power").toDouble(), double(0.1f));
}
