/*
 * Pins down the Remote ID message family: its ids and hash, and how its records turn into bytes,
 * JSON and text and back. The record tests convert objects directly with toBinary, fromBinary,
 * toJson and fromJson. The last two tests go through a family object instead, capturing what a
 * send call produces and feeding raw payloads in while a QSignalSpy counts the signals. The
 * expected bytes are written out by hand, so a change of field order, width or byte order shows up
 * here.
 */
#include "DeviceChecks.h"

#include <remoteidwire/AreaRegulation.h>
#include <remoteidwire/DroneGnssPosition.h>
#include <remoteidwire/GnssStatus.h>
#include <remoteidwire/MaxAltitudeAgl.h>
#include <remoteidwire/OperatorId.h>
#include <remoteidwire/PilotPosition.h>
#include <remoteidwire/Regulation.h>
#include <remoteidwire/RemoteIdFamily.h>

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace familytest;
using namespace devicetest;

TEST(RemoteIdFamily, IdentityAndMessages)
{
    EXPECT_EQ(rid::RemoteIdFamily::Id, 27);
    EXPECT_EQ(rid::RemoteIdFamily::Version, 1);
    EXPECT_EQ(rid::RemoteIdFamily::Hash, 0xFFBC);
    EXPECT_EQ(rid::RemoteIdFamily::PilotPositionId, 1);
    EXPECT_EQ(rid::RemoteIdFamily::GetPilotPositionId, 2);
    EXPECT_EQ(rid::RemoteIdFamily::OperatorIdId, 3);
    EXPECT_EQ(rid::RemoteIdFamily::GetOperatorIdId, 4);
    EXPECT_EQ(rid::RemoteIdFamily::SetRegulationId, 5);
    EXPECT_EQ(rid::RemoteIdFamily::SetMaxAltitudeAglId, 6);
    EXPECT_EQ(rid::RemoteIdFamily::GetMaxAltitudeAglId, 7);
    EXPECT_EQ(rid::RemoteIdFamily::DroneGnssPositionId, 8);

    rid::RemoteIdFamily family;
    // Each entry is message id, message name and record type. The three Get requests have an empty
    // type because they carry no record.
    checkFamily(family, 27, 1, 0xFFBC, "RemoteIdFamily",
                {{1, "PilotPosition", "rid::PilotPosition"},
                 {2, "GetPilotPosition", {}},
                 {3, "OperatorId", "rid::OperatorId"},
                 {4, "GetOperatorId", {}},
                 {5, "SetRegulation", "rid::Regulation"},
                 {6, "SetMaxAltitudeAgl", "rid::MaxAltitudeAgl"},
                 {7, "GetMaxAltitudeAgl", {}},
                 {8, "DroneGnssPosition", "rid::DroneGnssPosition"}});
}

TEST(RemoteIdFamily, EnumItems)
{
    checkEnum<rid::AreaRegulation>({"Unknown", "Eu", "Us", "Japan", "China"});
    checkEnum<rid::GnssStatus>({"NoLock", "Lock"});
}

TEST(RemoteIdFamily, RecordSizesAndTexts)
{
    // A nested record prints its own heading after the field name, so this text follows "Position
    // = " in the DroneGnssPosition text below.
    const QString position = "Position:\n- Latitude = 0.000000- Longitude = 0.000000- Altitude = 0.000000";
    // The sizes follow from the fields: a position is 8 + 8 + 4 = 20 bytes, a status byte in front
    // makes 21, and an empty operator id is just its length byte. The last entry gives an overlong
    // id, which stops at 1 + 20 bytes.
    checkRecords(27, 1,
                 {{record(rid::PilotPosition()), 20,
                   "PilotPosition:\n- Latitude = 0.000000- Longitude = 0.000000- Altitude = 0.000000"},
                  {record(rid::OperatorId()), 1, "OperatorId:\n- Id = "},
                  {record(rid::Regulation()), 1, "Regulation:\n- Type = AreaRegulation = Unknown"},
                  {record(rid::MaxAltitudeAgl()), 4, "MaxAltitudeAgl:\n- Altitude = 0.000000"},
                  {record(rid::DroneGnssPosition()), 21,
                   "DroneGnssPosition:\n- Status = GnssStatus = NoLock- Position = " + position},
                  {record(rid::OperatorId(longText())), 21}});
}

TEST(RemoteIdFamily, OperatorIdCutAtACharacter)
{
    // 21 bytes: 19 ASCII bytes and a two-byte character, which does not fit
    // and is dropped whole.
    const QString id = QString(19, QLatin1Char('a')) + QString::fromUtf8("\xC3\xA9");
    // Guards the input: the text must be exactly one byte over the capacity of 20, or the cut
    // below would not fall inside the last character.
    ASSERT_EQ(id.toUtf8().size(), 21);
    const rid::OperatorId operatorId{kelnetqt::String<20>(id)};
    const QByteArray bytes = operatorId.toBinary(nullptr);
    // The length byte says 19, not 20. It counts the bytes really sent, so the reader finds no
    // half character at the end.
    EXPECT_EQ(bytes, QByteArray(1, 19) + QByteArray(19, 'a'));
    rid::OperatorId read;
    ASSERT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read.id().value(), QString(19, QLatin1Char('a')));
    // Cutting happens while writing bytes. The object and its JSON still hold the full 20
    // characters.
    EXPECT_EQ(operatorId.id().value(), id);
    EXPECT_EQ(operatorId.toJson().toObject().value("id").toString(), id);

    // 21 ASCII bytes travel as 20.
    const QByteArray ascii = rid::OperatorId(kelnetqt::String<20>(QString(21, QLatin1Char('x')))).toBinary(nullptr);
    EXPECT_EQ(ascii, QByteArray(1, 20) + QByteArray(20, 'x'));
}

TEST(RemoteIdFamily, GnssStatusAsBoolByte)
{
    rid::DroneGnssPosition position;
    rid::GnssStatus seven;
    // An enum object accepts a number without an item, but this one is written as a bool byte, so
    // 7 goes out as 01 and comes back as Lock.
    seven.fromInt(7);
    position.setStatus(seven);
    const QByteArray bytes = position.toBinary(nullptr);
    EXPECT_EQ(bytes.left(1), hex("01"));
    rid::DroneGnssPosition read;
    ASSERT_TRUE(read.fromBinary(bytes, nullptr));
    EXPECT_EQ(read.status().value(), rid::GnssStatus::Lock);

    QByteArray two = bytes;
    // The reader also turns 2 into Lock instead of keeping the number, unlike the AreaRegulation
    // byte tested further down.
    two[0] = 0x02;
    ASSERT_TRUE(read.fromBinary(two, nullptr));
    EXPECT_EQ(read.status().value(), rid::GnssStatus::Lock);
}

TEST(RemoteIdFamily, DronePositionBytes)
{
    // These three numbers have exact binary forms, so bytes and JSON can be compared without a
    // tolerance. Doubles and the float travel with the low byte first.
    const rid::DroneGnssPosition position(rid::GnssStatus::Lock, geo::Position(46.5, 6.5, 400.f));
    QByteArray expected = hex("01");
    expected += hex("00 00 00 00 00 40 47 40"); // 46.5
    expected += hex("00 00 00 00 00 00 1A 40"); // 6.5
    expected += hex("00 00 C8 43");             // 400
    EXPECT_EQ(position.toBinary(nullptr), expected);
    const QJsonObject json = position.toJson().toObject();
    EXPECT_EQ(json.value("status").toString(), "Lock");
    EXPECT_EQ(json.value("position").toObject().value("latitude").toDouble(), 46.5);
    rid::DroneGnssPosition back;
    back.fromJson(json);
    EXPECT_EQ(back, position);

    // A NaN field never compares equal.
    rid::PilotPosition nan;
    // One NaN makes the whole record unequal even to itself, so a round trip with NaN cannot be
    // checked by comparing records.
    nan.setAltitude(std::nanf(""));
    EXPECT_NE(nan, nan);
}

TEST(RemoteIdFamily, AreaRegulationBeyondItsItems)
{
    rid::Regulation regulation;
    // The items run from 0 to 4, so 5 is the first number without a name. The byte is kept as it
    // came, and only the conversion to text warns and yields an empty string.
    ASSERT_TRUE(regulation.fromBinary(hex("05"), nullptr));
    EXPECT_EQ(regulation.type().toInt(), 5);
    veldratest::LogCapture log;
    EXPECT_EQ(regulation.toJson().toObject().value("type").toString(), QString());
    EXPECT_EQ(log.texts(), QStringList("No matching value in AreaRegulation enum value 5"));
    // The byte is read as unsigned: FF gives 255, not -1.
    ASSERT_TRUE(regulation.fromBinary(hex("FF"), nullptr));
    EXPECT_EQ(regulation.type().toInt(), 255);
}

TEST(RemoteIdFamily, RegulationTextsFromJson)
{
    {
        veldratest::LogCapture log;
        rid::Regulation regulation(rid::AreaRegulation::Japan);
        // Item names are case-sensitive, so "EU" does not match "Eu". Inside a record the failed
        // field falls to Unknown and the earlier Japan is lost.
        regulation.fromJson(QJsonObject{{"type", "EU"}});
        EXPECT_EQ(regulation.type().value(), rid::AreaRegulation::Unknown);
        EXPECT_EQ(log.texts(), QStringList("No matching value in AreaRegulation enum for \"EU\""));
    }
    {
        veldratest::LogCapture log;
        rid::AreaRegulation lone(rid::AreaRegulation::Japan);
        // Read on its own, the enum reports the mismatch through its return value and keeps Japan.
        EXPECT_FALSE(lone.fromJson(QJsonValue("EU")));
        EXPECT_EQ(lone.value(), rid::AreaRegulation::Japan);
        EXPECT_TRUE(lone.fromJson(QJsonValue("Eu")));
        EXPECT_EQ(lone.value(), rid::AreaRegulation::Eu);
    }
    EXPECT_EQ(rid::Regulation(rid::AreaRegulation::Eu).toJson().toObject().value("type").toString(), "Eu");
}

TEST(RemoteIdFamily, RequestsCarryNothing)
{
    rid::RemoteIdFamily family;
    EXPECT_EQ(payloadOf(family, 2, [&] { family.sendGetPilotPosition(); }), QByteArray());
    EXPECT_EQ(payloadOf(family, 4, [&] { family.sendGetOperatorId(); }), QByteArray());
    EXPECT_EQ(payloadOf(family, 7, [&] { family.sendGetMaxAltitudeAgl(); }), QByteArray());

    QSignalSpy asked(&family, &rid::RemoteIdFamily::getMaxAltitudeAglReceived);
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    // The three surplus bytes do not stop the request. Its own signal fires once, while the
    // general messageReceived stays silent because there is no record to hand over.
    deliver(family, 7, hex("01 02 03"));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(records.count(), 0);
}

TEST(RemoteIdFamily, NewerPeerMovesNothing)
{
    kelnetqt::FamiliesVersion versions;
    // The family is at version 1, so 2 stands for a newer peer. The table is declared before the
    // family that gets its address, so it is destroyed after it.
    versions.setVersion(27, 2);
    rid::RemoteIdFamily family;
    family.setVersions(&versions);
    // With matching versions this record would take 21 bytes.
    EXPECT_TRUE(payloadOf(family, 8, [&] {
                    family.sendDroneGnssPosition(rid::DroneGnssPosition(rid::GnssStatus::Lock, geo::Position(1, 2, 3)));
                }).isEmpty());
    QSignalSpy positions(&family, &rid::RemoteIdFamily::pilotPositionReceived);
    // The signal is still emitted, with a default record, so a receiver cannot tell this case from
    // a real all-zero position.
    deliver(family, 1, QByteArray());
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0).at(0).value<rid::PilotPosition>(), rid::PilotPosition());
}
