// The one-message families whose payload is mostly a text: logger, debug and
// user.

#include "DeviceChecks.h"

#include <debugwire/Criticality.h>
#include <debugwire/DebugFamily.h>
#include <debugwire/Text.h>
#include <loggerwire/LoggerFamily.h>
#include <loggerwire/Phase.h>
#include <loggerwire/State.h>
#include <userwire/User.h>
#include <userwire/UserFamily.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;
using namespace devicetest;

namespace {

// A text of `bytes` bytes of UTF-8: two-byte characters after an ASCII
// letter when `bytes` is odd.
QString utf8Text(int bytes)
{
    // Halving rounds down, and the letter supplies the byte that is left over: 33 gives "a" plus
    // 16 two-byte characters, 32 gives 16 characters and no letter.
    QString text = bytes % 2 ? QString("a") : QString();
    for (int i = 0; i < bytes / 2; ++i)
        text.append(QChar(0xE9));
    return text;
}

// Builds a state in which no field has its default value, so a lost or reset field is noticed.
// With "ab" as the flight it takes 8 + 2 = 10 bytes.
logger::State loggerState(const QString& flight)
{
    return logger::State(3, 1, kelnetqt::String<32>(flight), 12, 34, logger::Phase::HandHeld);
}

} // namespace

TEST(LoggerFamily, IdentityAndMessages)
{
    EXPECT_EQ(logger::LoggerFamily::Id, 13);
    EXPECT_EQ(logger::LoggerFamily::Version, 1);
    EXPECT_EQ(logger::LoggerFamily::Hash, 0x0F50);
    EXPECT_EQ(logger::LoggerFamily::StateId, 1);
    logger::LoggerFamily family;
    checkFamily(family, 13, 1, 0x0F50, "LoggerFamily", {{1, "State", "logger::State"}});
    // Id 2 is the first one without a message. The name shows it as two hex digits.
    EXPECT_EQ(family.messageName(2), "Unknown(0x02)");
    checkEnum<logger::Phase>({"Unknown", "Idle", "Flight", "HandHeld"});
}

TEST(LoggerFamily, PayloadsOf8To40Bytes)
{
    // The 8 fixed bytes are phase id, logging flag, text length, two 2-byte counts and the phase.
    // The text adds up to 32. At 33 bytes the letter and 15 characters fit, which is 31 bytes, and
    // the sixteenth character would need bytes 32 and 33, so it is dropped whole.
    checkRecords(13, 1,
                 {{record(logger::State()), 8,
                   "State:\n- PhaseId = 0- LoggingEnabled = 0- FlightUid = - SessionCount = 0- FlightCount = 0"
                   "- Phase = Phase = Unknown"},
                  {record(loggerState(utf8Text(32))), 40},
                  {record(loggerState(utf8Text(33))), 8 + 31},
                  {record(loggerState(longText())), 40}});
    // Reads as phase id 3, logging 1, length 2, "ab", then 12 and 34 with the low byte first, and
    // HandHeld as 3.
    EXPECT_EQ(loggerState("ab").toBinary(nullptr), hex("03 01 02 61 62 0C 00 22 00 03"));

    // The record keeps the whole text; JSON and text show it.
    const logger::State state = loggerState(longText(40));
    EXPECT_EQ(state.toJson().toObject().value("flight_uid").toString(), longText(40));
    EXPECT_TRUE(state.toString().contains("- FlightUid = " + longText(40) + "- SessionCount"));
    // The flag is a number in JSON as well. QJsonValue::toInt() would return 0 for a JSON bool, so
    // this fails if the type changes.
    EXPECT_EQ(state.toJson().toObject().value("logging_enabled").toInt(), 1);
}

TEST(LoggerFamily, ReceivedPayloads)
{
    logger::LoggerFamily family;
    QSignalSpy states(&family, &logger::LoggerFamily::stateReceived);
    const QByteArray bytes = loggerState("ab").toBinary(nullptr);
    // Tries each proper prefix of the 10 bytes, from 0 to 9. A fresh log capture per round shows
    // that a short payload gives exactly one message, wherever it ends.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        veldratest::LogCapture log;
        deliver(family, 1, bytes.left(cut));
        EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 1")) << cut;
    }
    EXPECT_EQ(states.count(), 0);
    // Bytes after the last field are ignored, and the record equals the one sent.
    deliver(family, 1, bytes + hex("AA BB"));
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).value<logger::State>(), loggerState("ab"));

    // A phase byte beyond the items stays a number.
    QByteArray odd = bytes;
    // The phase is the last byte, and 4 is one above HandHeld.
    odd[bytes.size() - 1] = 4;
    deliver(family, 1, odd);
    ASSERT_EQ(states.count(), 2);
    const logger::State state = states.at(1).at(0).value<logger::State>();
    EXPECT_EQ(state.phase().toInt(), 4);
    // Starts only now, so the list below shows that the warning comes from the conversion to JSON.
    veldratest::LogCapture log;
    EXPECT_EQ(state.toJson().toObject().value("phase").toString(), QString());
    EXPECT_EQ(log.texts(), QStringList("No matching value in Phase enum value 4"));
}

TEST(LoggerFamily, JsonReading)
{
    // The warnings are the complete expected log, so an empty list means that nothing at all is
    // logged.
    struct Case
    {
        const char* what;
        QJsonObject json;
        int phase;
        QStringList warnings;
    };
    // "Flight" is item 2. The other cases end at 0, but only null does so silently: an absent key
    // is treated like an empty text that matches no item, and warns.
    for (const Case& c : {Case{"item", QJsonObject{{"phase", "Flight"}, {"flight_uid", "f-1"}}, 2, {}},
                          Case{"unknown", QJsonObject{{"phase", "Landing"}}, 0,
                               {"No matching value in Phase enum for \"Landing\""}},
                          Case{"missing", QJsonObject(), 0, {"No matching value in Phase enum for \"\""}},
                          Case{"null", QJsonObject{{"phase", QJsonValue()}, {"flight_uid", QJsonValue()}}, 0, {}}}) {
        SCOPED_TRACE(c.what);
        veldratest::LogCapture log;
        // Starts from non-default values, so the checks show that reading JSON replaces the whole
        // record and does not merge into it.
        logger::State state = loggerState("old");
        state.fromJson(c.json);
        EXPECT_EQ(state.phase().toInt(), c.phase);
        EXPECT_EQ(state.flightUid().value(), c.json.value("flight_uid").toString());
        // None of the cases names the session count, so the 12 from loggerState has to fall back
        // to 0.
        EXPECT_EQ(state.sessionCount(), 0);
        EXPECT_EQ(log.texts(), c.warnings);
    }
}

TEST(LoggerFamily, NewerPeerMovesNothing)
{
    // The family is at version 1. The negative number shows that a difference in either direction
    // stops the exchange, not just a higher version.
    for (int version : {2, -2}) { // -1 is the table's "undefined"
        kelnetqt::FamiliesVersion versions;
        versions.setVersion(13, version);
        logger::LoggerFamily family;
        family.setVersions(&versions);
        EXPECT_TRUE(payloadOf(family, 1, [&] { family.sendState(loggerState("x")); }).isEmpty());
        QSignalSpy states(&family, &logger::LoggerFamily::stateReceived);
        // The payload is valid and would decode to the state "x". The version difference alone
        // makes the receiver get a default state.
        deliver(family, 1, loggerState("x").toBinary(nullptr));
        ASSERT_EQ(states.count(), 1);
        EXPECT_EQ(states.at(0).at(0).value<logger::State>(), logger::State());
    }
}

TEST(DebugFamily, IdentityAndMessages)
{
    EXPECT_EQ(dbg::DebugFamily::Id, 255);
    EXPECT_EQ(dbg::DebugFamily::Version, 1);
    EXPECT_EQ(dbg::DebugFamily::Hash, 0x9F01);
    EXPECT_EQ(dbg::DebugFamily::TextId, 1);
    dbg::DebugFamily family;
    checkFamily(family, 255, 1, 0x9F01, "DebugFamily", {{1, "Text", "dbg::Text"}});
    EXPECT_EQ(family.messageName(2), "Unknown(0x02)");
    checkEnum<dbg::Criticality>({"Unknown", "Debug", "Information", "Warning", "Critical", "Fatal"});
    // The bare enum starts at Unknown, while the Text record sets its own default of Debug, as a
    // later test checks.
    EXPECT_EQ(dbg::Criticality().value(), dbg::Criticality::Unknown);
}

TEST(DebugFamily, DefinitionMessageIdIsUnsupported)
{
    dbg::DebugFamily family;
    QSignalSpy texts(&family, &dbg::DebugFamily::textReceived);
    veldratest::LogCapture log;
    // The payload is a valid Text, so only the id can be the reason for refusing it. The number
    // equals the family's own id, which gives it no special meaning here.
    deliver(family, 255, dbg::Text().toBinary(nullptr));
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(log.texts(), QStringList("Unsupported message id: 255 for family 255"));
}

TEST(DebugFamily, DefaultTextSentAsDebug)
{
    EXPECT_EQ(dbg::Text().criticality().value(), dbg::Criticality::Debug);
    dbg::DebugFamily family;
    // The first byte is the length of the empty text and the second is Debug, item 1.
    EXPECT_EQ(payloadOf(family, 1, [&] { family.sendText(dbg::Text()); }), hex("00 01"));
    // The full size is 1 + 255 + 1 = 257 bytes. The 255-byte text is one letter and 127 two-byte
    // characters, so it fits without a cut.
    checkRecords(255, 1,
                 {{record(dbg::Text()), 2, "Text:\n- Text = - Criticality = Criticality = Debug"},
                  {record(dbg::Text(kelnetqt::String<255>(utf8Text(255)), dbg::Criticality::Fatal)), 257},
                  {record(dbg::Text(kelnetqt::String<255>(longText()), dbg::Criticality::Fatal)), 257}});
}

TEST(DebugFamily, ReceivedPayloads)
{
    dbg::DebugFamily family;
    QSignalSpy texts(&family, &dbg::DebugFamily::textReceived);
    {
        veldratest::LogCapture log;
        // The length byte announces an empty text, but the criticality byte after it is absent, so
        // decoding fails.
        deliver(family, 1, hex("00"));
        EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 1"));
    }
    // Length 2, "hi", then 3 for Warning. The FF behind it is ignored.
    deliver(family, 1, hex("02 68 69 03 FF"));
    // The items end at Fatal, which is 5, so 6 has no name. The message is delivered all the same,
    // and the number only causes a warning when it is turned into text.
    deliver(family, 1, hex("00 06"));
    ASSERT_EQ(texts.count(), 2);
    const dbg::Text hi = texts.at(0).at(0).value<dbg::Text>();
    EXPECT_EQ(hi.text().value(), "hi");
    EXPECT_EQ(hi.criticality().value(), dbg::Criticality::Warning);
    const dbg::Text odd = texts.at(1).at(0).value<dbg::Text>();
    EXPECT_EQ(odd.criticality().toInt(), 6);
    veldratest::LogCapture log;
    EXPECT_EQ(odd.toString(), "Text:\n- Text = - Criticality = Criticality = ");
    EXPECT_EQ(log.texts(), QStringList("No matching value in Criticality enum value 6"));
}

TEST(DebugFamily, JsonReadingStartsAtUnknown)
{
    struct Case
    {
        const char* what;
        QJsonObject json;
        int criticality;
        QStringList warnings;
    };
    // A field that cannot be read ends at Unknown, which is 0, and not at Debug, the default of a
    // new Text. As with the logger phase, null is silent and an absent key warns.
    for (const Case& c :
         {Case{"item", QJsonObject{{"text", "t"}, {"criticality", "Critical"}}, 4, {}},
          Case{"unknown", QJsonObject{{"criticality", "Severe"}}, 0,
               {"No matching value in Criticality enum for \"Severe\""}},
          Case{"missing", QJsonObject(), 0, {"No matching value in Criticality enum for \"\""}},
          Case{"null", QJsonObject{{"criticality", QJsonValue()}, {"text", QJsonValue()}}, 0, {}}}) {
        SCOPED_TRACE(c.what);
        veldratest::LogCapture log;
        // Fatal and "old" are in none of the cases, so a value left over from before the reading
        // would be noticed.
        dbg::Text text(kelnetqt::String<255>(QString("old")), dbg::Criticality::Fatal);
        text.fromJson(c.json);
        EXPECT_EQ(text.criticality().toInt(), c.criticality);
        EXPECT_EQ(text.text().value(), c.json.value("text").toString());
        EXPECT_EQ(log.texts(), c.warnings);
    }
}

TEST(DebugFamily, NewerPeerMovesNothing)
{
    kelnetqt::FamiliesVersion versions;
    versions.setVersion(255, 2);
    dbg::DebugFamily family;
    family.setVersions(&versions);
    EXPECT_TRUE(payloadOf(family, 1, [&] { family.sendText(dbg::Text()); }).isEmpty());
    QSignalSpy texts(&family, &dbg::DebugFamily::textReceived);
    deliver(family, 1, hex("02 68 69 03"));
    ASSERT_EQ(texts.count(), 1);
    // What arrives is a default Text with Debug, not the "hi" with Warning that the bytes hold.
    EXPECT_EQ(texts.at(0).at(0).value<dbg::Text>(), dbg::Text());
}

TEST(UserFamily, IdentityAndMessages)
{
    EXPECT_EQ(usr::UserFamily::Id, 39);
    EXPECT_EQ(usr::UserFamily::Version, 0);
    EXPECT_EQ(usr::UserFamily::Hash, 0x5E1B);
    EXPECT_EQ(usr::UserFamily::SetUserId, 1);
    usr::UserFamily family;
    checkFamily(family, 39, 0, 0x5E1B, "UserFamily", {{1, "SetUser", "usr::User"}});
    EXPECT_EQ(family.messageName(2), "Unknown(0x02)");
}

TEST(UserFamily, NamesWholeAndCut)
{
    // The expected size is that of the text alone, which is also the value of the length byte in
    // front of it.
    struct Case
    {
        const char* what;
        QString name;
        int sizeByte;
    };
    // The last case is 128 two-byte characters. Only 127 fit into 255 bytes, so 254 are sent and
    // one byte of the capacity stays unused.
    for (const Case& c : {Case{"empty", QString(), 0}, Case{"255 ASCII bytes", longText(255), 255},
                          Case{"256 ASCII bytes", longText(256), 255}, Case{"255 bytes of UTF-8", utf8Text(255), 255},
                          Case{"256 bytes of UTF-8", utf8Text(256), 254}}) {
        SCOPED_TRACE(c.what);
        const usr::User user{kelnetqt::String<255>(c.name)};
        const QByteArray bytes = user.toBinary(nullptr);
        // The cast is needed because char may be signed, and a length of 255 would then compare as
        // -1.
        EXPECT_EQ(quint8(bytes.at(0)), c.sizeByte);
        EXPECT_EQ(bytes.size(), 1 + c.sizeByte);
        usr::User read;
        ASSERT_TRUE(read.fromBinary(bytes, nullptr));
        // The size counts characters, not bytes: the 254-byte name is compared with the first 127
        // characters of the original.
        EXPECT_EQ(read.username().value(), c.name.left(read.username().size()));
        EXPECT_EQ(read.username().value().toUtf8().size(), c.sizeByte);
        // The object and its JSON and text keep the whole name.
        EXPECT_EQ(user.username().value(), c.name);
        EXPECT_EQ(user.toJson().toObject().value("username").toString(), c.name);
        EXPECT_EQ(user.toString(), "User:\n- Username = " + c.name);
    }
    checkRecords(39, 0, {{record(usr::User()), 1, "User:\n- Username = "}});
}

TEST(UserFamily, ReceivedPayloads)
{
    usr::UserFamily family;
    QSignalSpy users(&family, &usr::UserFamily::setUserReceived);
    // The first payload lacks even the length byte, and the second announces five bytes but holds
    // two.
    for (const QByteArray& bad : {QByteArray(), hex("05 61 62")}) {
        veldratest::LogCapture log;
        deliver(family, 1, bad);
        EXPECT_EQ(log.texts(), QStringList("Failed to deserialize message: 1"));
    }
    // The length of 2 ends the name after "ab", and the third letter is left unread.
    deliver(family, 1, hex("02 61 62 63"));
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users.at(0).at(0).value<usr::User>().username().value(), "ab");

    // An absent key, null and a number all clear the old name. The number is not converted into
    // the text "42".
    for (const QJsonObject& json :
         {QJsonObject(), QJsonObject{{"username", QJsonValue()}}, QJsonObject{{"username", 42}}}) {
        usr::User user{kelnetqt::String<255>(QString("old"))};
        user.fromJson(json);
        EXPECT_EQ(user.username().value(), QString());
    }
    EXPECT_TRUE(usr::User().toJson().toObject().contains("username"));

    kelnetqt::FamiliesVersion versions;
    // This family is at version 0, so 1 is already a different version.
    versions.setVersion(39, 1);
    family.setVersions(&versions);
    EXPECT_TRUE(payloadOf(family, 1, [&] { family.sendSetUser(usr::User(kelnetqt::String<255>(QString("x")))); })
                    .isEmpty());
    deliver(family, 1, hex("02 61 62"));
    // The spy has been counting since the start of the test, so this is the second signal.
    ASSERT_EQ(users.count(), 2);
    EXPECT_EQ(users.at(1).at(0).value<usr::User>(), usr::User());
}
