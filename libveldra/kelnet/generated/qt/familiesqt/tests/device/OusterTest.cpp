/*
 * Checks the alert list and the sensor status, above all what happens at the edges: more alerts
 * than the binary form holds, a count that does not match the bytes, and values outside the enum.
 * The lists come from alertsOf(), where a shorter list is the beginning of a longer one, so a cut
 * list can be compared with a shorter one. Content goes in through deliver() and is read back from
 * the spies on the family's signals. The limit of 50 alerts applies to the binary form but not to
 * JSON.
 */
#include "DeviceChecks.h"

#include <ousterwire/Alert.h>
#include <ousterwire/AlertList.h>
#include <ousterwire/OusterFamily.h>
#include <ousterwire/SensorStatus.h>
#include <ousterwire/Status.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;
using namespace devicetest;

namespace {

// Alert i depends on i alone: id 0x10000 + i, active for odd i, and a time of i million. The
// product is computed in 64 bits, so it does not overflow for longer lists.
oust::AlertList alertsOf(int count)
{
    oust::AlertList list;
    for (int i = 0; i < count; ++i)
        list.editAlerts().append(oust::Alert(quint32(0x10000 + i), quint8(i % 2), quint64(1000000) * quint64(i)));
    return list;
}

} // namespace

TEST(OusterFamily, IdentityAndMessages)
{
    EXPECT_EQ(oust::OusterFamily::Id, 17);
    EXPECT_EQ(oust::OusterFamily::Version, 1);
    EXPECT_EQ(oust::OusterFamily::Hash, 0x7876);
    EXPECT_EQ(oust::OusterFamily::ActiveAlertsId, 1);
    EXPECT_EQ(oust::OusterFamily::StatusId, 2);

    oust::OusterFamily family;
    checkFamily(family, 17, 1, 0x7876, "OusterFamily",
                {{1, "ActiveAlerts", "oust::AlertList"}, {2, "Status", "oust::Status"}});
}

TEST(OusterFamily, EnumItems)
{
    // The order matters, as the position is the value: "Standby" is 4, which the JSON test below
    // expects.
    checkEnum<oust::SensorStatus>(
        {"Initializing", "Warmup", "Updating", "Running", "Standby", "Error", "Unconfigured"});
}

TEST(OusterFamily, RecordSizesAndTexts)
{
    // An alert takes 4 + 1 + 8 = 13 bytes and a list one byte more for its count. 50 alerts make 1
    // + 50 * 13 = 651 bytes, and a 51st adds nothing.
    checkRecords(17, 1,
                 {{record(oust::Alert()), 13, "Alert:\n- Id = 0- Active = 0- Realtime = 0"},
                  {record(oust::AlertList()), 1, "AlertList:\n- Alerts = "},
                  {record(oust::Status()), 1, "Status:\n- Status = SensorStatus = Initializing"},
                  {record(alertsOf(50)), 651},
                  {record(alertsOf(51)), 651}});
    // Alerts are separated by a line break, but the fields within one are not. The first id,
    // 0x10000, prints as 65536.
    EXPECT_EQ(alertsOf(2).toString(),
              "AlertList:\n- Alerts = Alert:\n- Id = 65536- Active = 0- Realtime = 0\n"
              "Alert:\n- Id = 65537- Active = 1- Realtime = 1000000");
    EXPECT_EQ(oust::Alert(0x01020304, 1, 0x1122334455667788ull).toBinary(nullptr),
              hex("04 03 02 01 01 88 77 66 55 44 33 22 11"));
}

TEST(OusterFamily, ListOf51)
{
    const oust::AlertList list = alertsOf(51);
    const QByteArray bytes = list.toBinary(nullptr);
    EXPECT_EQ(quint8(bytes.at(0)), 50);
    // 0x32 is 50. mid(1) drops the count byte, so this compares the alerts themselves: the first
    // 50 are kept and the last one is left out.
    EXPECT_EQ(bytes, hex("32") + alertsOf(50).toBinary(nullptr).mid(1));

    const QJsonObject json = list.toJson().toObject();
    // The list object still holds all 51; only writing it in binary cuts it, so the JSON form
    // brings back an equal list.
    EXPECT_EQ(json.value("alerts").toArray().size(), 51);
    oust::AlertList back;
    EXPECT_TRUE(back.fromJson(json));
    EXPECT_EQ(back.alerts().size(), 51);
    EXPECT_EQ(back, list);
}

TEST(OusterFamily, ReceivedLists)
{
    oust::OusterFamily family;
    QSignalSpy lists(&family, &oust::OusterFamily::activeAlertsReceived);

    deliver(family, 1, hex("00"));
    ASSERT_EQ(lists.count(), 1);
    EXPECT_TRUE(lists.at(0).at(0).value<oust::AlertList>().alerts().isEmpty());

    // A count above 50 reads 50 and leaves the rest.
    deliver(family, 1, hex("FF") + alertsOf(60).toBinary(nullptr).mid(1) + QByteArray(10 * 13, '\x7F'));
    ASSERT_EQ(lists.count(), 2);
    // The list of 60 is itself written with 50 alerts, so the bytes after them are the 130 of
    // 0x7F, enough for ten more. Equality with alertsOf(50) shows that none of those were read,
    // despite the count of 255.
    EXPECT_EQ(lists.at(1).at(0).value<oust::AlertList>(), alertsOf(50));

    // A count that promises more than the bytes hold fails.
    veldratest::LogCapture log;
    // Three alerts need 39 bytes and only 26 follow. The two complete alerts are not passed on
    // either: the signal count stays at 2.
    deliver(family, 1, hex("03") + alertsOf(2).toBinary(nullptr).mid(1));
    EXPECT_EQ(lists.count(), 2);
    EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 1"));
}

TEST(OusterFamily, StatusBeyondItsItems)
{
    oust::OusterFamily family;
    QSignalSpy statuses(&family, &oust::OusterFamily::statusReceived);
    deliver(family, 2, hex("09"));
    ASSERT_EQ(statuses.count(), 1);
    const oust::Status status = statuses.at(0).at(0).value<oust::Status>();
    // The items end at 6, but the received 9 is kept as it is. Only the conversion to JSON finds
    // no name for it, giving an empty text and a warning.
    EXPECT_EQ(status.status().toInt(), 9);
    veldratest::LogCapture log;
    EXPECT_EQ(status.toJson().toObject().value("status").toString(), QString());
    EXPECT_EQ(log.texts(), QStringList("No matching value in SensorStatus enum value 9"));
}

TEST(OusterFamily, JsonReading)
{
    struct Case
    {
        const char* what;
        QJsonObject json;
        int status;
        int warnings;
    };
    // Absent and null both end at 0, but null does so without a warning.
    for (const Case& c : {Case{"item", QJsonObject{{"status", "Standby"}}, 4, 0},
                          Case{"unknown", QJsonObject{{"status", "Sleeping"}}, 0, 1},
                          Case{"absent", QJsonObject(), 0, 1}, Case{"null", QJsonObject{{"status", QJsonValue()}}, 0, 0}}) {
        SCOPED_TRACE(c.what);
        veldratest::LogCapture log;
        // Error is expected by no case, so the zeros below come from the reading and not from the
        // start value.
        oust::Status status(oust::SensorStatus::Error);
        status.fromJson(c.json);
        EXPECT_EQ(status.status().toInt(), c.status);
        EXPECT_EQ(log.find(QtWarningMsg, "No matching value in SensorStatus enum for").size(), c.warnings);
    }
    // Runs once with a null and once without the key. Either way the three alerts already in the
    // list are cleared, unlike a missing optional, which keeps its value.
    for (const QJsonValue& alerts : {QJsonValue(), QJsonValue(QJsonValue::Undefined)}) {
        oust::AlertList list = alertsOf(3);
        QJsonObject json;
        if (!alerts.isUndefined())
            json.insert("alerts", alerts);
        list.fromJson(json);
        EXPECT_TRUE(list.alerts().isEmpty());
    }
    // A null element gives an alert of zeros.
    oust::AlertList list;
    // The null counts as an element, so the list has two alerts and the one with id 5 stays in
    // second place.
    list.fromJson(QJsonObject{{"alerts", QJsonArray({QJsonValue(), QJsonObject{{"id", 5}}})}});
    ASSERT_EQ(list.alerts().size(), 2);
    EXPECT_EQ(list.alerts().at(0), oust::Alert());
    EXPECT_EQ(list.alerts().at(1).id(), 5u);
}

TEST(OusterFamily, OrderCountsForEquality)
{
    oust::AlertList reversed;
    // The same three alerts in the order 2, 1, 0, so only their order can make the lists differ.
    for (int i = 2; i >= 0; --i)
        reversed.editAlerts().append(alertsOf(3).alerts().at(i));
    EXPECT_NE(reversed, alertsOf(3));
}

TEST(OusterFamily, NewerPeerMovesNothing)
{
    kelnetqt::FamiliesVersion versions;
    // The family's own version is 1, so the peer counts as newer.
    versions.setVersion(17, 2);
    oust::OusterFamily family;
    family.setVersions(&versions);
    EXPECT_TRUE(payloadOf(family, 1, [&] { family.sendActiveAlerts(alertsOf(3)); }).isEmpty());
    EXPECT_TRUE(payloadOf(family, 2, [&] { family.sendStatus(oust::Status(oust::SensorStatus::Running)); }).isEmpty());
    QSignalSpy lists(&family, &oust::OusterFamily::activeAlertsReceived);
    QSignalSpy statuses(&family, &oust::OusterFamily::statusReceived);
    // The content is complete this time, yet it is not read: a newer version makes the reader skip
    // the fields, whatever bytes arrive.
    deliver(family, 1, alertsOf(3).toBinary(nullptr));
    deliver(family, 2, hex("03"));
    ASSERT_EQ(lists.count(), 1);
    ASSERT_EQ(statuses.count(), 1);
    // Both signals still come, once each, but with default records. The status byte 03 was
    // ignored, leaving Initializing, so a receiver cannot tell this from a real status of 0.
    EXPECT_TRUE(lists.at(0).at(0).value<oust::AlertList>().alerts().isEmpty());
    EXPECT_EQ(statuses.at(0).at(0).value<oust::Status>().status().value(), oust::SensorStatus::Initializing);
}
