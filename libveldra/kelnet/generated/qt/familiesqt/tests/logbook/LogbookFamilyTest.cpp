// The logbook family object, its enum and bitfield, and its four messages.

#include "FamilyChecks.h"

#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <logbookwire/LogbookFamily.h>
#include <logbookwire/Phase.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

// A total of 0 stands for "as many as count", so listOf(3) claims three flights in all and starts
// at offset 0. Entry i gets uid "flight-i" and version i, which makes each entry distinct and lets
// two calls with the same arguments compare equal.
lgbk::FlightList listOf(int count, quint32 total = 0)
{
    lgbk::FlightList list(total ? total : quint32(count), 0, {});
    for (int i = 0; i < count; ++i)
        list.editFlights().append(lgbk::VersionedUid(lgbk::FlightUid(QString("flight-%1").arg(i)), quint16(i)));
    return list;
}

// Hands the content straight to the family under its own id, with a default header and no
// transport between, so a test can check spies and logs as soon as this returns.
void deliver(lgbk::LogbookFamily& family, quint8 id, const QByteArray& content)
{
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(lgbk::LogbookFamily::Id, id), content),
                          kelnetqt::Header());
}

// Returns the content of the last message that send() makes the family emit. The result is empty
// both when nothing was emitted and when the content itself was empty. The lambda writes to a
// local by reference, so the connection has to be cut before this function returns.
QByteArray sentPayload(lgbk::LogbookFamily& family, const std::function<void()>& send)
{
    QByteArray payload;
    const auto connection = QObject::connect(&family, &kelnetqt::FamilyDispatcher::sendMessage,
                                             [&payload](const kelnetqt::Message& message) { payload = message.content(); });
    send();
    QObject::disconnect(connection);
    return payload;
}

} // namespace

TEST(LogbookFamily, IdentityAndMessages)
{
    lgbk::LogbookFamily family;
    checkFamily(family, 9, 10, 0x7D24, "LogbookFamily",
                {{1, "GetFlightList", "lgbk::GetFlightList"},
                 {2, "FlightList", "lgbk::FlightList"},
                 {3, "GetFlight", "lgbk::GetFlight"},
                 {4, "Flight", "lgbk::Flight"}});
    EXPECT_EQ(lgbk::LogbookFamily::Hash, 0x7D24);
    // Ids without a message are named in hex padded to two digits: 5 gives 0x05 and 255 gives
    // 0xff.
    EXPECT_EQ(family.messageName(5), "Unknown(0x05)");
    EXPECT_EQ(family.messageName(255), "Unknown(0xff)");
    EXPECT_EQ(family.messageName(4), "Flight");

    // Id 5 is one past the last message. Comparing the whole log shows that exactly one line is
    // written for it.
    veldratest::LogCapture log;
    deliver(family, 5, QByteArray());
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 5 for family 9"}));
}

TEST(LogbookFamily, Phase)
{
    checkEnum<lgbk::Phase>({"Idle", "Flight", "HandHeld"});
    // A number without a name is accepted by fromInt and fails later, when the JSON name is looked
    // up: the result is an empty string plus a warning that contains the number. The capture
    // starts after fromInt, so it holds what the toJson call logs.
    lgbk::Phase seven;
    EXPECT_TRUE(seven.fromInt(7));
    veldratest::LogCapture log;
    EXPECT_EQ(seven.toJson(), QJsonValue(QString()));
    EXPECT_EQ(log.find(QtWarningMsg, "No matching value in Phase enum value").size(), 1);
    EXPECT_TRUE(log.texts().first().contains('7'));
}

TEST(LogbookFamily, FilterFlags)
{
    checkBitfield<lgbk::FilterFlags>({{"Idle", "idle", 0}, {"Flight", "flight", 1}, {"HandHeld", "hand_held", 2}});

    // Bits without an item travel in binary form but not in JSON.
    lgbk::FilterFlags flags;
    // 0x87 is 1000 0111 in binary: bits 0 to 2 are the three items and bit 7 has none. The byte
    // comes back unchanged from toBinary, while the JSON object lists just the three items.
    ASSERT_TRUE(flags.kelnetqt::Serializable::fromBinary(hex("87"), nullptr));
    EXPECT_TRUE(flags.idle() && flags.flight() && flags.handHeld());
    EXPECT_EQ(flags.flags(), 0x87);
    EXPECT_EQ(flags.toString(), "FilterFlags = 0x87");
    EXPECT_EQ(flags.toBinary(nullptr), hex("87"));
    EXPECT_EQ(flags.toJson().toObject(), QJsonObject({{"idle", true}, {"flight", true}, {"hand_held", true}}));

    lgbk::FilterFlags read;
    // 0x06 sets flight and hand_held beforehand, to show that reading JSON replaces every item.
    // The missing "flight" key clears its bit, and "hand_held" is cleared too because the number 1
    // is not a JSON boolean.
    read.setFlags(0x06);
    read.fromJson(QJsonObject({{"idle", true}, {"hand_held", 1}}));
    EXPECT_TRUE(read.idle());
    EXPECT_FALSE(read.flight());
    EXPECT_FALSE(read.handHeld());

    veldratest::LogCapture log;
    // An unknown name falls back to Idle, the item with value 0, so the warning is the one sign
    // that tells it from a real "Idle". In the other direction, bit 3 has no item and gives an
    // empty string.
    EXPECT_EQ(lgbk::FilterFlags::fromString("Hand"), lgbk::FilterFlags::Idle);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"Hand\" for bitfield FilterFlags"}));
    EXPECT_EQ(lgbk::FilterFlags::toString(lgbk::FilterFlags::Bits(3)), QString());
}

TEST(LogbookFamily, FlightListPagesAndCuts)
{
    // 600 entries: 512 on the wire, all 600 in JSON and back.
    const lgbk::FlightList six = listOf(600);
    lgbk::FlightList wire;
    ASSERT_TRUE(wire.kelnetqt::Serializable::fromBinary(six.toBinary(nullptr), nullptr));
    EXPECT_EQ(wire.flights().size(), 512);
    // The total and the offset fill the first eight bytes, so the entry count sits at bytes 8 and
    // 9. 00 02 is 512 in little-endian order: the count written is that of the entries sent, not
    // the 600 held.
    EXPECT_EQ(six.toBinary(nullptr).mid(8, 2), hex("00 02"));
    EXPECT_EQ(six.toJson().toObject().value("flights").toArray().size(), 600);
    lgbk::FlightList json;
    json.fromJson(six.toJson());
    EXPECT_EQ(json, six);

    // A payload cut inside the list is refused with a warning; extra bytes at the end are ignored.
    lgbk::LogbookFamily family;
    QSignalSpy received(&family, &lgbk::LogbookFamily::flightListReceived);
    const QByteArray payload = listOf(3).toBinary(nullptr);
    {
        veldratest::LogCapture log;
        // Four bytes are less than one entry, so the cut falls inside the last one while the count
        // still promises three. The inner scope ends the log capture before the next delivery.
        deliver(family, 2, payload.left(payload.size() - 4));
        EXPECT_EQ(log.texts(), QStringList({"Failed to deserialize message: 2"}));
        EXPECT_EQ(received.count(), 0);
    }
    deliver(family, 2, payload + hex("01 02 03"));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<lgbk::FlightList>(), listOf(3));
}

TEST(LogbookFamily, FlightTextCutAtCharacterBoundary)
{
    // 65534 ASCII bytes and a two-byte letter: the letter does not fit.
    const QString text = QString(65534, 'a') + QChar(0xE9);
    const lgbk::Flight flight(lgbk::FlightUid(QString("f")), 3, text);
    const QByteArray bytes = flight.toBinary(nullptr);
    // The uid takes a length byte and its one letter, then come two bytes of version, two bytes of
    // text length and the text. The letter would bring the text to 65536 bytes, one more than a
    // 16-bit length can state.
    EXPECT_EQ(bytes.size(), 2 + 2 + 2 + 65534);
    lgbk::Flight read;
    ASSERT_TRUE(read.kelnetqt::Serializable::fromBinary(bytes, nullptr));
    EXPECT_EQ(read.json().value(), QString(65534, 'a'));

    // Exactly 65535 bytes is the longest text that travels whole. The same record is read into
    // again, so this also shows that the earlier text is replaced.
    const lgbk::Flight full(lgbk::FlightUid(QString("f")), 3, QString(65535, 'b'));
    ASSERT_TRUE(read.kelnetqt::Serializable::fromBinary(full.toBinary(nullptr), nullptr));
    EXPECT_EQ(read.json().value().size(), 65535);
}

TEST(LogbookFamily, VersionTableBeyondTheFamily)
{
    kelnetqt::FamiliesVersion versions;
    // Version 11 is one above the family's own version 10, so a record has no known layout and is
    // written as no bytes at all.
    versions.setVersion(9, 11);
    lgbk::LogbookFamily family;
    family.setVersions(&versions);
    lgbk::GetFlightList request(0, 512, lgbk::FilterFlags(), QString());
    EXPECT_TRUE(sentPayload(family, [&] { family.sendGetFlightList(request); }).isEmpty());

    QSignalSpy received(&family, &lgbk::LogbookFamily::flightListReceived);
    // The payload holds two valid entries, yet at this version none of it is read: the signal
    // still fires, with a default list. A receiver can't take the signal alone as proof that data
    // arrived.
    deliver(family, 2, listOf(2).toBinary(nullptr));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<lgbk::FlightList>(), lgbk::FlightList());

    // A table without an entry for the family doesn't hold anything back: the same request now
    // takes its full 11 bytes.
    kelnetqt::FamiliesVersion none;
    family.setVersions(&none);
    EXPECT_EQ(sentPayload(family, [&] { family.sendGetFlightList(request); }).size(), 11);
}

TEST(LogbookFamily, RequestRecords)
{
    // Offset 5, limit 6 and filter "x" differ from the defaults, so equality with a default record
    // shows that missing keys reset these plain fields. Optional fields behave differently and
    // keep their value.
    lgbk::GetFlightList empty(5, 6, lgbk::FilterFlags(), QString("x"));
    EXPECT_TRUE(empty.fromJson(QJsonObject()));
    EXPECT_EQ(empty, lgbk::GetFlightList());

    const lgbk::VersionedUid uid(lgbk::FlightUid(QString("a")), 2);
    // The line break follows a record's name, not its fields, so a nested value runs straight into
    // the next "- ". The flags are printed without padding, as 0x0.
    EXPECT_EQ(uid.toString(), "VersionedUid:\n- Uid = FlightUid:\n- Value = a- Version = 2");
    EXPECT_EQ(lgbk::GetFlightList(0, 512, lgbk::FilterFlags(), QString()).toString(),
              "GetFlightList:\n- Offset = 0- Limit = 512- Flags = FilterFlags = 0x0- Filter = ");
}
