/*
 * Checks the survey family's light, counter and obstacle records in binary, JSON and text form,
 * and how they behave when a version gate is closed. A lighting mode without an item survives the
 * binary form but has no name in text, and an unknown name in JSON falls back to the first mode.
 * The distance in an obstacle record is a qualified value with a gate of its own, so it can vanish
 * while the survey family itself is at a supported version.
 */
#include "RobotStateChecks.h"

#include <surveywire/LightsCmd.h>
#include <surveywire/LightsState.h>
#include <surveywire/Obstacles.h>
#include <surveywire/PoiCounter.h>
#include <surveywire/SurveyFamily.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace robotstatetest;

namespace {

// The flags are 0 unless given, so a test passes them just where the status matters.
qual::FloatValue distance(float metres, quint8 flags = 0)
{
    qual::Status status;
    status.setFlags(flags);
    return qual::FloatValue(metres, status);
}

} // namespace

TEST(SurveyFamily, IdentityAndMessages)
{
    surv::SurveyFamily family;
    // The ids skip 2, which is therefore treated below like any unknown id. The method count
    // depends on the four messages, not on the highest id.
    checkFamily(family, 11, 1, 0x123B, "SurveyFamily",
                {{1, "LightsState", "surv::LightsState"},
                 {3, "PoiCounter", "surv::PoiCounter"},
                 {4, "Obstacles", "surv::Obstacles"},
                 {5, "SetLights", "surv::LightsCmd"}});
    EXPECT_EQ(surv::SurveyFamily::Hash, 0x123B);
    EXPECT_EQ(ownMethods(family), 4 + 1 + 3 * 4);
    EXPECT_EQ(family.messageName(2), "Unknown(0x02)");
    veldratest::LogCapture log;
    deliver(family, 2, hex("01"));
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 2 for family 11"}));
}

TEST(SurveyFamily, Records)
{
    checkEnum<surv::LightingMode>({"Normal", "Dust", "ObliqueL", "ObliqueR"});
    // 513 is 0x0201, so the counter's two bytes differ and a swap of them would change the value.
    // The distance takes a float and a status byte, 5 bytes in all.
    checkRecords(11, 1,
                 {{record(surv::LightsState(80, surv::LightingMode::ObliqueR)), 2,
                   "LightsState:\n- LightingPower = 80- Mode = LightingMode = ObliqueR"},
                  {record(surv::PoiCounter(513)), 2, "PoiCounter:\n- PoiCounter = 513"},
                  {record(surv::Obstacles(distance(2.5f, 0x02))), 5},
                  {record(surv::LightsCmd(4, surv::LightingMode::ObliqueL, 2)), 3}});
    EXPECT_EQ(surv::Obstacles(distance(2.5f)).toJson().toObject().value("distance").toObject(),
              distance(2.5f).toJson().toObject());
}

TEST(SurveyFamily, LightsBytes)
{
    // Dust is item 1, hence the middle byte. The second entry repeats the command at family
    // version 0, where the layout is the same.
    checkWire({{record(surv::LightsCmd(3, surv::LightingMode::Dust, 1)), "03 01 01"},
               {record(surv::LightsCmd(3, surv::LightingMode::Dust, 1)), "03 01 01", versionsOf(11, 0)}});

    surv::LightsState state;
    // 0x32 is a power of 50, and 4 is one past the last mode. Reading accepts it and writing gives
    // the same bytes back.
    EXPECT_TRUE(state.fromBinary(hex("32 04"), nullptr));
    EXPECT_EQ(state.mode().toInt(), 4);
    EXPECT_EQ(state.toBinary(nullptr), hex("32 04"));
    veldratest::LogCapture log;
    // The capture starts after the binary steps, so the one message comes from looking up the
    // missing name.
    EXPECT_EQ(state.mode().toString(), "LightingMode = ");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in LightingMode enum value 4"}));
}

TEST(SurveyFamily, ModeFromJson)
{
    QJsonObject json = surv::LightsCmd(2, surv::LightingMode::Dust, 1).toJson().toObject();
    json.insert("mode", "Oblique");
    // Starts with ObliqueR and zeros, so Normal in the result is a reset caused by the unmatched
    // name, not a leftover. The other two values are still read.
    surv::LightsCmd read(0, surv::LightingMode::ObliqueR, 0);
    veldratest::LogCapture log;
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(log.texts(), QStringList({"No matching value in LightingMode enum for \"Oblique\""}));
    EXPECT_EQ(read, surv::LightsCmd(2, surv::LightingMode::Normal, 1));
}

TEST(SurveyFamily, VersionGates)
{
    // Survey at 2: empty bodies both ways, and the signals still carry defaults.
    surv::SurveyFamily family;
    kelnetqt::FamiliesVersion table;
    // Version 2 is one above the family's own version, which closes the gate for its records.
    table.setVersion(11, 2);
    family.setVersions(&table);
    const QList<QByteArray> sent = sentContents(family, [&family] {
        family.sendLightsState(surv::LightsState(50, surv::LightingMode::Dust));
        family.sendPoiCounter(surv::PoiCounter(3));
        family.sendObstacles(surv::Obstacles(distance(1.0f)));
        family.sendSetLights(surv::LightsCmd(3, surv::LightingMode::Dust, 1));
    });
    // Four messages are sent even though none has content.
    EXPECT_EQ(sent, QList<QByteArray>({{}, {}, {}, {}}));
    QSignalSpy counters(&family, &surv::SurveyFamily::poiCounterReceived);
    deliver(family, surv::SurveyFamily::PoiCounterId, QByteArray());
    ASSERT_EQ(counters.count(), 1);
    EXPECT_EQ(lastRecord<surv::PoiCounter>(counters), surv::PoiCounter());

    // Survey at 1, qualified values at 1: the distance stays behind its own gate.
    WireVersions both(11, 1);
    // The survey gate is open here, and family 19 at 1 closes just the one for the distance. An
    // obstacle record has nothing else to write, so its body is empty.
    both.set(19, 1);
    EXPECT_TRUE(surv::Obstacles(distance(4.0f)).toBinary(&both).isEmpty());
    surv::Obstacles read(distance(9.0f));
    // An empty body counts as complete when the distance is gated, so the read succeeds.
    EXPECT_TRUE(read.fromBinary(QByteArray(), &both));
    surv::Obstacles fresh;
    // These five bytes are 4.0f and a clear status. With the gate closed they are not read, the
    // call still succeeds and the record keeps its defaults.
    EXPECT_TRUE(fresh.fromBinary(hex("00 00 80 40 00"), &both));
    EXPECT_EQ(fresh, surv::Obstacles());
}
