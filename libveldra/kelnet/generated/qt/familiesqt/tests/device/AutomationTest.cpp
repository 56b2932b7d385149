/*
 * Pins the automation family: ids, enum items, record bytes, and what happens when received data
 * is short, unknown or from another version. Messages go out through the send slots, whose payload
 * payloadOf returns, and come in through deliver, with signal spies showing which signals fire.
 * Log captures are part of the checks, because several failures leave a warning as their only
 * trace. One of the messages, PauseAutonomy, carries no record and follows its own path.
 */
#include "DeviceChecks.h"

#include <automationwire/AutomationFamily.h>
#include <automationwire/AutonomousMode.h>
#include <automationwire/AutonomousModeEnum.h>
#include <automationwire/AutonomousSubmodeEnum.h>
#include <automationwire/AutonomyPaused.h>
#include <automationwire/ReturnToSignalActivationDelay.h>
#include <automationwire/ReturnToSignalAvailable.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;
using namespace devicetest;

TEST(AutomationFamily, IdentityAndMessages)
{
    EXPECT_EQ(autom::AutomationFamily::Id, 38);
    EXPECT_EQ(autom::AutomationFamily::Version, 0);
    EXPECT_EQ(autom::AutomationFamily::Hash, 0xFFF6);
    EXPECT_EQ(autom::AutomationFamily::AutonomousModeId, 1);
    EXPECT_EQ(autom::AutomationFamily::ReturnToSignalAvailableId, 2);
    EXPECT_EQ(autom::AutomationFamily::AutonomyPausedId, 3);
    EXPECT_EQ(autom::AutomationFamily::ReturnToSignalActivationDelayId, 4);
    EXPECT_EQ(autom::AutomationFamily::PauseAutonomyId, 5);

    autom::AutomationFamily family;
    checkFamily(family, 38, 0, 0xFFF6, "AutomationFamily",
                {{1, "AutonomousMode", "autom::AutonomousMode"},
                 {2, "ReturnToSignalAvailable", "autom::ReturnToSignalAvailable"},
                 {3, "AutonomyPaused", "autom::AutonomyPaused"},
                 {4, "ReturnToSignalActivationDelay", "autom::ReturnToSignalActivationDelay"},
                 {5, "PauseAutonomy", {}}});
    // 6 is the first id past the last message. Such ids get a placeholder name with two hex
    // digits.
    EXPECT_EQ(family.messageName(6), "Unknown(0x06)");
}

TEST(AutomationFamily, EnumItems)
{
    // The position in the list is the number sent on the wire, so ReturnToSignal is 2. The order
    // is part of the contract.
    checkEnum<autom::AutonomousModeEnum>({"Unknown", "Hovering", "ReturnToSignal"});
    checkEnum<autom::AutonomousSubmodeEnum>(
        {"Unknown", "Idle", "TransitioningToWaypoint", "AtWaypoint", "WaitingForAction"});
}

TEST(AutomationFamily, RecordSizesAndTexts)
{
    checkRecords(38, 0,
                 {{record(autom::AutonomousMode()), 2,
                   "AutonomousMode:\n- Mode = AutonomousModeEnum = Unknown- Submode = AutonomousSubmodeEnum = Unknown"},
                  {record(autom::ReturnToSignalAvailable()), 1, "ReturnToSignalAvailable:\n- Available = false"},
                  {record(autom::AutonomyPaused()), 1, "AutonomyPaused:\n- Paused = false"},
                  {record(autom::ReturnToSignalActivationDelay()), 4,
                   "ReturnToSignalActivationDelay:\n- ActivationDelayMs = 0"}});
    // Each enum takes one byte, mode first: ReturnToSignal is 2 and WaitingForAction is 4.
    EXPECT_EQ(autom::AutonomousMode(autom::AutonomousModeEnum::ReturnToSignal,
                                    autom::AutonomousSubmodeEnum::WaitingForAction)
                  .toBinary(nullptr),
              hex("02 04"));
    // 30000 is 0x7530, sent little-endian in four bytes.
    EXPECT_EQ(autom::ReturnToSignalActivationDelay(30000).toBinary(nullptr), hex("30 75 00 00"));
}

TEST(AutomationFamily, PauseAutonomyWhateverItCarries)
{
    autom::AutomationFamily family;
    EXPECT_EQ(payloadOf(family, 5, [&] { family.sendPauseAutonomy(); }), QByteArray());
    QSignalSpy paused(&family, &autom::AutomationFamily::pauseAutonomyReceived);
    // This signal of the dispatcher hands over a decoded record. A message without a record must
    // raise only its own signal, so the count is expected to stay 0.
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    deliver(family, 5, QByteArray());
    // Two bytes nobody asked for do not stop the message: both deliveries count.
    deliver(family, 5, hex("01 02"));
    EXPECT_EQ(paused.count(), 2);
    EXPECT_EQ(records.count(), 0);
}

TEST(AutomationFamily, ReceivedBytes)
{
    autom::AutomationFamily family;
    QSignalSpy modes(&family, &autom::AutomationFamily::autonomousModeReceived);
    QSignalSpy available(&family, &autom::AutomationFamily::returnToSignalAvailableReceived);

    // One byte lacks the submode.
    {
        // The block ends this capture before a second one is opened further down, which keeps the
        // two sets of warnings apart.
        veldratest::LogCapture log;
        deliver(family, 1, hex("01"));
        // A failed read raises no signal at all; the warning with the message id is the only
        // trace.
        EXPECT_EQ(modes.count(), 0);
        EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 1"));
    }
    // Bytes beyond the items stay numbers; bytes after the record are ignored.
    deliver(family, 1, hex("03 05 FF"));
    ASSERT_EQ(modes.count(), 1);
    const autom::AutonomousMode mode = modes.at(0).at(0).value<autom::AutonomousMode>();
    // The last items are 2 for the mode and 4 for the submode, so 3 and 5 are both one too high.
    // Decoding keeps the raw numbers and does not fall back to Unknown.
    EXPECT_EQ(mode.mode().toInt(), 3);
    EXPECT_EQ(mode.submode().toInt(), 5);
    // Opened after the delivery, so the warnings it holds come from toJson and not from decoding.
    veldratest::LogCapture log;
    const QJsonObject json = mode.toJson().toObject();
    EXPECT_EQ(json.value("mode").toString(), QString());
    EXPECT_EQ(json.value("submode").toString(), QString());
    EXPECT_EQ(log.texts(), QStringList({"No matching value in AutonomousModeEnum enum value 3",
                                        "No matching value in AutonomousSubmodeEnum enum value 5"}));

    // A boolean byte other than 1 still counts as true.
    deliver(family, 2, hex("07"));
    ASSERT_EQ(available.count(), 1);
    EXPECT_TRUE(available.at(0).at(0).value<autom::ReturnToSignalAvailable>().available());
}

TEST(AutomationFamily, ModesFromJson)
{
    // One JSON input with the numbers and warnings expected after reading it.
    struct Case
    {
        // Shown by SCOPED_TRACE to tell which case failed.
        const char* what;
        QJsonObject json;
        int mode;
        int submode;
        // Compared as a complete list, so an extra warning fails the case too.
        QStringList warnings;
    };
    // Null and missing both end at 0 (Unknown), but only the missing key warns: it is looked up as
    // an empty name, while null is accepted silently. In the second case the warning is therefore
    // for Landing alone, and in the third for the absent submode alone.
    for (const Case& c :
         {Case{"items", QJsonObject{{"mode", "Hovering"}, {"submode", "AtWaypoint"}}, 1, 3, {}},
          Case{"unknown", QJsonObject{{"mode", "Landing"}, {"submode", QJsonValue()}}, 0, 0,
               {"No matching value in AutonomousModeEnum enum for \"Landing\""}},
          Case{"missing", QJsonObject{{"mode", QJsonValue()}}, 0, 0,
               {"No matching value in AutonomousSubmodeEnum enum for \"\""}}}) {
        SCOPED_TRACE(c.what);
        veldratest::LogCapture log;
        // Starts at mode 2 and submode 1, values that no case expects, so a field left untouched
        // by fromJson would be noticed.
        autom::AutonomousMode mode(autom::AutonomousModeEnum::ReturnToSignal, autom::AutonomousSubmodeEnum::Idle);
        mode.fromJson(c.json);
        EXPECT_EQ(mode.mode().toInt(), c.mode);
        EXPECT_EQ(mode.submode().toInt(), c.submode);
        EXPECT_EQ(log.texts(), c.warnings);
    }
}

TEST(AutomationFamily, AnyOtherVersionMovesNothing)
{
    // The family itself is at version 0. One value above and one below show that the gate asks for
    // an equal version, not merely for one that is new enough.
    for (int version : {1, -2}) { // -1 is the table's "undefined"
        // Declared before the family because setVersions receives its address. Locals are
        // destroyed in reverse order, so the table outlives the family that points to it.
        kelnetqt::FamiliesVersion versions;
        versions.setVersion(38, version);
        autom::AutomationFamily family;
        family.setVersions(&versions);
        // The delay of 5 is dropped, and no bytes are written for it.
        EXPECT_TRUE(payloadOf(family, 4, [&] {
                        family.sendReturnToSignalActivationDelay(autom::ReturnToSignalActivationDelay(5));
                    }).isEmpty());
        QSignalSpy delays(&family, &autom::AutomationFamily::returnToSignalActivationDelayReceived);
        deliver(family, 4, hex("05 00 00 00"));
        // The signal still fires despite the mismatch. The payload holding 5 is not read, so
        // receivers get a default record and cannot tell from the signal alone that the data was
        // skipped.
        ASSERT_EQ(delays.count(), 1);
        EXPECT_EQ(delays.at(0).at(0).value<autom::ReturnToSignalActivationDelay>().activationDelayMs(), 0u);
    }
}
