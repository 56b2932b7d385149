// The flight data JSON text: read with FlightData::fromJson, written back
// with toJson as compact text, as the logbook filter does.

#include "FamilyChecks.h"
#include "LogbookSamples.h"

#include <logbookwire/FlightData.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace logbooktest;

namespace {

// Feeds JSON texts to FlightData and checks both what the record holds and what it writes back.
// This function covers the reading half, and writtenBack covers the full trip and parses the
// result again for lookups by member. The tests cover absent, null, unknown and out-of-range
// input, and the last one requires a filled record to survive unchanged.
lgbk::FlightData read(const QByteArray& text)
{
    lgbk::FlightData data;
    EXPECT_TRUE(data.fromJson(QJsonDocument::fromJson(text).object()));
    return data;
}

// Parsing the output again lets a test look at single members without relying on the layout of the
// text.
QJsonObject writtenBack(const QByteArray& text)
{
    return QJsonDocument::fromJson(rewritten(text)).object();
}

} // namespace

TEST(FlightDataJson, EmptyObject)
{
    EXPECT_EQ(read("{}"), lgbk::FlightData());
    const QJsonObject back = writtenBack("{}");
    // QJsonObject keeps its keys sorted, hence the alphabetical list. The optional version is
    // missing because it was not set, while the other six members are written even when empty.
    EXPECT_EQ(back.keys(), QStringList({"alerts", "descriptor", "files", "robot", "stats", "time_sync"}));
    EXPECT_EQ(back.value("alerts"), QJsonValue(QJsonArray()));
    EXPECT_EQ(back.value("robot"), QJsonValue(QJsonObject()));
    EXPECT_EQ(back.value("stats"), QJsonValue(QJsonObject()));
    // video_offset is the one member of time_sync that is not optional, so it is written as 0 and
    // the rest are left out.
    EXPECT_EQ(back.value("time_sync"), QJsonValue(QJsonObject({{"video_offset", 0}})));
    EXPECT_EQ(back.value("descriptor").toObject().value("flight_name"), QJsonValue(""));
    EXPECT_FALSE(back.value("descriptor").toObject().contains("asset_name"));
    EXPECT_FALSE(back.value("descriptor").toObject().contains("location"));
    EXPECT_EQ(back.value("files").toObject().value("live_maps"), QJsonValue(QJsonArray()));
}

TEST(FlightDataJson, Version)
{
    EXPECT_EQ(read(R"({"version":7})").version(), kelnetqt::Optional<quint32>(7));
    // Null counts as absent for an optional value, so it is also not written back.
    EXPECT_FALSE(read(R"({"version":null})").version().isPresent());
    EXPECT_FALSE(read("{}").version().isPresent());
    EXPECT_EQ(writtenBack(R"({"version":7})").value("version"), QJsonValue(7));
    EXPECT_FALSE(writtenBack(R"({"version":null})").contains("version"));
}

TEST(FlightDataJson, AllAlertsKept)
{
    // The definition bounds alerts at 1000 entries, and 1200 are used to show that the JSON path
    // does not cut the list there.
    const QByteArray text = compact(filledObject("FlightData", 1200));
    const lgbk::FlightData data = read(text);
    EXPECT_EQ(data.alerts().size(), 1200);
    EXPECT_EQ(writtenBack(text).value("alerts").toArray().size(), 1200);
    // The last alert has index 1199 and start time 1199 * 1,000,000, so the tail is checked by
    // content as well as by count.
    EXPECT_EQ(data.alerts().at(1199).startTime(), qint64(1199000000));
}

TEST(FlightDataJson, UnknownAlertKind)
{
    veldratest::LogCapture log;
    const QJsonObject back = writtenBack(R"({"alerts":[{"type":"Gremlins","level":"Warning"},null]})");
    // One warning for two alerts: the null entry has no type text to look up.
    EXPECT_EQ(log.find(QtWarningMsg, "No matching value in AlertType enum for").size(), 1);
    const QJsonArray alerts = back.value("alerts").toArray();
    ASSERT_EQ(alerts.size(), 2);
    // The unknown type falls back to BatteryLow without disturbing the level beside it. The null
    // entry becomes a default alert, so the list keeps its length and positions.
    EXPECT_EQ(alerts.at(0).toObject().value("type"), QJsonValue("BatteryLow"));
    EXPECT_EQ(alerts.at(0).toObject().value("level"), QJsonValue("Warning"));
    EXPECT_EQ(alerts.at(1).toObject().value("level"), QJsonValue("Information"));
}

TEST(FlightDataJson, NumbersThroughADouble)
{
    const lgbk::FlightData data =
        read(R"({"alerts":[{"start_time":1718012345678901,"end_time":9007199254740993}],)"
             R"("descriptor":{"location":{"latitude":46.5219,"longitude":6.6323,"altitude":123.4}}})");
    EXPECT_EQ(data.alerts().at(0).startTime(), 1718012345678901);
    // The text holds 2^53 + 1, which a double cannot represent, so it rounds to 2^53. The start
    // time above is below 2^53 and stays exact.
    EXPECT_EQ(data.alerts().at(0).endTime(), qint64(1) << 53);
    const QByteArray text = compact(data.toJson().toObject());
    // Altitude is a float, and 123.4 widened to a double prints as 123.4000015258789. Latitude is
    // a double and keeps its short form.
    EXPECT_TRUE(text.contains(R"("altitude":123.4000015258789)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("latitude":46.5219)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("end_time":9007199254740992)")) << text.constData();
}

TEST(FlightDataJson, UnknownMembersDropped)
{
    const QJsonObject back = writtenBack(R"({"extra":1,"stats":{"foo":{"bar":2},"radiation":{"foo":3}}})");
    EXPECT_FALSE(back.contains("extra"));
    EXPECT_FALSE(back.value("stats").toObject().contains("foo"));
    EXPECT_FALSE(back.value("stats").toObject().value("radiation").toObject().contains("foo"));
    // A radiation object with nothing but an unknown member still counts as present, so it is
    // written back with its own fields.
    EXPECT_TRUE(back.value("stats").toObject().value("radiation").toObject().contains("session_cumulative_dose"));
}

TEST(FlightDataJson, NotFiniteWrittenAsNull)
{
    lgbk::FlightData data;
    lgbk::GeoPosition location;
    location.setLatitude(std::numeric_limits<double>::quiet_NaN());
    location.setLongitude(6.5);
    data.editDescriptor().setLocation(kelnetqt::Optional<lgbk::GeoPosition>(location));
    const QByteArray text = compact(data.toJson().toObject());
    EXPECT_TRUE(text.contains(R"("latitude":null)")) << text.constData();
    const lgbk::FlightData back = read(text);
    // JSON has no NaN, so it is written as null, and null reads as 0.0 for a plain number. The
    // location itself stays present.
    EXPECT_EQ(back.descriptor().location().value().latitude(), 0.0);
    EXPECT_EQ(back.descriptor().location().value().longitude(), 6.5);
}

TEST(FlightDataJson, EveryRecordRoundTrips)
{
    const lgbk::FlightData full = fullFlightData(5);
    // Checked first because two records that both lack their optional parts would also compare
    // equal, and the round trip would then prove little.
    ASSERT_TRUE(full.stats().radiation().isPresent());
    ASSERT_TRUE(full.robot().reserved().isPresent());
    const QByteArray text = compact(full.toJson().toObject());
    EXPECT_EQ(read(text), full);
    EXPECT_EQ(rewritten(text), text);
}
