/*
 * Checks the flight family, number 8 at version 2, and its records in their three forms: wire
 * bytes, JSON and text. Record tests fill objects through setters or constructors, turn them into
 * bytes with toBinary() and compare these with hex written out by hand, or read them back with
 * decoded() and compare values. Family tests sit one layer up: receiveMessage() gets a Message and
 * a QSignalSpy watches the signal, or SentMessages collects what the send methods produce. A
 * version reaches a record directly, as a WireVersions passed to toBinary(), or through a
 * FamiliesVersion set on the family.
 */
#include "FlightDataChecks.h"
#include "FilledRecords.h"

#include <flightwire/DiscardFlight.h>
#include <flightwire/Flight.h>
#include <flightwire/FlightFamily.h>
#include <flightwire/FlightFiles.h>
#include <flightwire/FlightFlags.h>
#include <flightwire/FlightIdentification.h>
#include <flightwire/FlightSettings.h>
#include <flightwire/FlightState.h>
#include <flightwire/FlightStateEnum.h>
#include <flightwire/FlightTimeSync.h>
#include <flightwire/FlightType.h>
#include <flightwire/Phase.h>
#include <flightwire/SetFlightIdentification.h>
#include <flightwire/Times.h>

#include <kelnetqt/FamiliesVersion.h>

#include <QJsonArray>

using namespace familytest;
using namespace flightdatatest;

namespace {

// Each row gives a message's number, its name and its payload type, with an empty type for a
// message without payload. checkFamily() gets this table as the expected catalogue, so a new
// message needs a row here and a new method count in the test below. Name and type need not match:
// number 5 is SetFlightSettings but carries flt::FlightSettings.
const QList<MessageRow> flightMessages = {
    {1, "Times", "flt::Times"},
    {2, "FlightIdentification", "flt::FlightIdentification"},
    {3, "SetFlightIdentification", "flt::SetFlightIdentification"},
    {4, "FlightState", "flt::FlightState"},
    {5, "SetFlightSettings", "flt::FlightSettings"},
    {6, "StartHandHeld", ""},
    {7, "StopHandHeld", ""},
    {8, "Flight", "flt::Flight"},
    {9, "GetFlight", "ent::Id"},
    {10, "SetFlight", "flt::Flight"},
    {11, "DeleteFlight", "ent::Id"},
    {12, "FlightList", "ent::IdList"},
    {13, "GetFlightList", "ent::GetIdList"},
    {14, "FlightListForInspection", "ent::IdList"},
    {15, "GetFlightListForInspection", "ent::GetIdList"},
    {16, "DiscardFlight", "flt::DiscardFlight"},
    {17, "GetCurrentFlightId", ""},
    {18, "CurrentFlightId", "ent::Id"},
};

// Every field has its own short value, so the wire form can be written by hand and a swapped field
// shows. The count 0x0102 has two different bytes, which makes the byte order visible: it travels
// as 02 01.
flt::FlightIdentification identification()
{
    return flt::FlightIdentification(QString("u"), 0x0102, QString("A"), QString("I"), QString("F"), 7);
}

// The capacity 32 in the type does not stop append(): a call with 40 returns 40 entries, and the
// cut to 32 shows after a trip through the bytes.
kelnetqt::Vector<kelnetqt::String<255>, 32> paths32(int count)
{
    kelnetqt::Vector<kelnetqt::String<255>, 32> list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("p%1").arg(i));
    return list;
}

// The creator's name sits two levels down, in the audit of the tag, so a comparison has to reach
// that deep to see it. The id is "t" for each caller, which leaves the audit as the one difference
// between two such tags.
tag::Tag auditedTag(const QString& by)
{
    tag::Tag tag;
    tag.setId(QString("t"));
    tag.editAudit().setCreatedBy(by);
    return tag;
}

} // namespace

TEST(FlightFamily, IdentityAndMessages)
{
    // The numbers are written out, so a changed constant that the wire depends on fails here. A
    // message whose name already ends in Id gets it twice, as in CurrentFlightIdId, while plain Id
    // is the number of the family itself.
    EXPECT_EQ(flt::FlightFamily::Id, 8);
    EXPECT_EQ(flt::FlightFamily::Version, 2);
    EXPECT_EQ(flt::FlightFamily::Hash, 0xF876);
    EXPECT_EQ(flt::FlightFamily::TimesId, 1);
    EXPECT_EQ(flt::FlightFamily::StartHandHeldId, 6);
    EXPECT_EQ(flt::FlightFamily::DiscardFlightId, 16);
    EXPECT_EQ(flt::FlightFamily::GetCurrentFlightIdId, 17);
    EXPECT_EQ(flt::FlightFamily::CurrentFlightIdId, 18);

    flt::FlightFamily family;
    checkFamily(family, 8, 2, 0xF876, "FlightFamily", flightMessages);
    // The count fits four methods for each of the 18 messages and one more: 4 * 18 + 1 = 73. It
    // has to change together with the table.
    EXPECT_EQ(ownMethodCount(family), 73);
    EXPECT_EQ(family.messageName(5), "SetFlightSettings");
    // A number without a row is named by its value in two hex digits, so 19 reads 0x13. 0 lies
    // just below the first message and 19 just above the last.
    EXPECT_EQ(family.messageName(19), "Unknown(0x13)");
    EXPECT_EQ(family.messageName(0), "Unknown(0x00)");
    checkUnsupported(family, {0, 19, 255});
    // These are the three rows with an empty payload type, each paired with the signal that
    // belongs to it.
    checkPayloadLess(family, 6, &flt::FlightFamily::startHandHeldReceived);
    checkPayloadLess(family, 7, &flt::FlightFamily::stopHandHeldReceived);
    checkPayloadLess(family, 17, &flt::FlightFamily::getCurrentFlightIdReceived);

    // A flight cut inside its tags fails; with bytes to spare it decodes.
    flt::Flight flight;
    flight.editTags().append(auditedTag("someone"));
    const QByteArray bytes = flight.toBinary();
    // Counts back from the end: the flag of the absent path takes 1 byte, the audit 18 and the
    // single tag its own length. That gives the offset of the tag's first byte, just after the tag
    // count. It holds while the flight has one tag, an unfilled audit and no path.
    const int tagsAt = bytes.size() - 1 - 18 - flight.tags().at(0).toBinary().size();
    // Keeping five bytes of the tag ends the data after the count has already announced one entry.
    checkTruncated(family, 8, bytes.left(tagsAt + 5), &flt::FlightFamily::flightReceived);
    // The spy starts after the truncated message, so its count covers just the message below.
    // There the extra bytes AA BB follow a complete flight and must not change the decoded value.
    QSignalSpy received(&family, &flt::FlightFamily::flightReceived);
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(8, 8), bytes + hex("AA BB")), kelnetqt::Header());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<flt::Flight>(), flight);
}

TEST(FlightFamily, Enums)
{
    // The texts stand in item order from 0. Ten states take the numbers 0 to 9, which is why the
    // state 12 further down has no text.
    checkEnum<flt::FlightStateEnum>({"Unknown", "Booting", "UpgradingFirmware", "Initializing", "Idle",
                                     "ArmingDelay", "Flight", "Postflight", "Standby", "HandHeld"});
    checkEnum<flt::FlightType>({"Normal", "Varaziv"});
    checkEnum<flt::Phase>({"Idle", "Flight", "HandHeld"});

    // FlightType travels as a bool byte.
    flt::FlightSettings settings;
    // The number 5 has no item, and writing reduces it to 01; reading takes 02 for Varaziv as
    // well. A nonzero number therefore does not survive the trip as itself, unlike the state byte
    // below.
    settings.editFlightType().fromInt(5);
    EXPECT_EQ(settings.toBinary(), hex("01"));
    EXPECT_EQ(decoded<flt::FlightSettings>(settings.toBinary()).flightType(), flt::FlightType::Varaziv);
    EXPECT_EQ(decoded<flt::FlightSettings>(hex("02")).flightType(), flt::FlightType::Varaziv);

    // A state byte beyond the items is kept; its text is empty with a warning.
    bool ok = false;
    // 0C is 12. An unknown state is not a read error, so ok stays true and the receiver still sees
    // the number that was sent.
    const flt::FlightState state = decoded<flt::FlightState>(hex("0C"), nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(state.flightState().toInt(), 12);
    // The capture must exist before toString() runs, because the warning is raised while the text
    // is being made.
    veldratest::LogCapture log;
    EXPECT_EQ(state.toString(), "FlightState:\n- FlightState = FlightStateEnum = ");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in FlightStateEnum enum value 12"}));

    // Reading a state from JSON starts from item 0.
    struct Case
    {
        const char* json;
        int warnings;
    };
    // An unknown name and a missing key warn once each and null does not warn, yet all three give
    // Unknown and fromJson() still returns true.
    for (const Case& c : {Case{R"({"flight_state": "Flying"})", 1}, Case{"{}", 1}, Case{R"({"flight_state": null})", 0}}) {
        SCOPED_TRACE(c.json);
        // The value begins as Standby, so a reader that left the old state in place would fail the
        // check for Unknown.
        flt::FlightState value(flt::FlightStateEnum::Standby);
        veldratest::LogCapture warned;
        EXPECT_TRUE(value.fromJson(QJsonDocument::fromJson(c.json).object()));
        EXPECT_EQ(value.flightState(), flt::FlightStateEnum::Unknown);
        EXPECT_EQ(warnings(warned, "No matching value in FlightStateEnum enum for"), c.warnings);
    }
}

TEST(FlightFamily, FlightFlags)
{
    // A row holds the item name, the JSON key, the first bit and, for a field wider than one bit,
    // its width. Unused begins at bit 7 and is 9 bits wide, which fills the 16-bit word exactly.
    checkBitfield<flt::FlightFlags>({{"Mapping", "mapping", 0},
                                     {"Lidar", "lidar", 1},
                                     {"Thermal", "thermal", 2},
                                     {"Radiation", "radiation", 3},
                                     {"UltrasonicThickness", "ultrasonic_thickness", 4},
                                     {"Relocalized", "relocalized", 5},
                                     {"Discarded", "discarded", 6},
                                     {"Unused", "unused", 7, 9}});

    flt::FlightFlags flags;
    flags.setMapping(true);
    flags.setLidar(true);
    flags.setThermal(true);
    flags.setRadiation(true);
    flags.setUltrasonicThickness(true);
    flags.setRelocalized(true);
    flags.setDiscarded(true);
    // 511 is the largest 9-bit number. Shifted to bit 7 it gives 0xFF80, and the seven single
    // flags add 0x7F, so all 16 bits are set.
    flags.setUnused(511);
    EXPECT_EQ(flags.flags(), 0xFFFF);
    EXPECT_EQ(flags.toBinary(), hex("FF FF"));
    EXPECT_EQ(flags.toString(), "FlightFlags = 0xffff");
    EXPECT_EQ(jsonOf(flags),
              QJsonDocument::fromJson(R"({"mapping": true, "lidar": true, "thermal": true, "radiation": true,
                  "ultrasonic_thickness": true, "relocalized": true, "discarded": true, "unused": 511})")
                  .object());
    // 512 is a one followed by nine zero bits, and the setter keeps the low nine, so the field
    // becomes 0. The remaining 0x7F shows that the old field bits were cleared and the single
    // flags were left alone.
    flags.setUnused(512);
    EXPECT_EQ(flags.unused(), 0);
    EXPECT_EQ(flags.flags(), 0x7F);

    flt::FlightFlags some;
    // 0x41 is 0x40 + 0x01, so bits 6 and 0 are set: Discarded and Mapping. On the wire the low
    // byte goes first, and the text drops leading zeros.
    some.setFlags(0x41);
    EXPECT_TRUE(some.mapping());
    EXPECT_TRUE(some.discarded());
    EXPECT_EQ(some.toBinary(), hex("41 00"));
    EXPECT_EQ(some.toString(), "FlightFlags = 0x41");
    flt::Flight flight;
    flight.setFlags(some);
    EXPECT_TRUE(flight.toString().contains("- Flags = FlightFlags = 0x41- Location = "));

    EXPECT_EQ(flt::FlightFlags::toString(flt::FlightFlags::Unused), "Unused");
    EXPECT_EQ(flt::FlightFlags::fromString("Discarded"), flt::FlightFlags::Discarded);
    veldratest::LogCapture log;
    // The lookup wants the item name "Mapping", not the JSON key "mapping". The unknown text still
    // comes back as Mapping, so it is the warning that tells the miss from a real match.
    EXPECT_EQ(flt::FlightFlags::fromString("mapping"), flt::FlightFlags::Mapping);
    EXPECT_EQ(warnings(log, "Unknown value"), 1);
    EXPECT_TRUE(log.texts().value(0).endsWith("for bitfield FlightFlags"));

    // "unused" keeps the low 9 bits of its number.
    flt::FlightFlags read;
    // 1023 & 511 is 511, which lands at bit 7 as 0xFF80; lidar at bit 1 adds 2 and makes 0xFF82.
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"unused": 1023, "lidar": true})").object()));
    EXPECT_EQ(read.unused(), 511);
    EXPECT_EQ(read.flags(), 0xFF82);
}

TEST(FlightRecords, SizesAndTexts)
{
    // The robot identification is a record type of its own, so its size is measured instead of
    // written in. A change to that type then leaves the row for Flight correct, whose 87 covers
    // the other fields.
    const int robot = id::RobotIdentification().toBinary().size();
    // Rows without a text check the size alone. As an example, DiscardFlight takes 5 bytes: one
    // for the size of the id, three for "f-1" and one for the bool.
    checkRecords(8, 2,
                 {
                     {record(flt::Times(1, 2)), 4, "Times:\n- TimeSinceBatteryChange = 1- TimeSinceTakeOff = 2"},
                     {record(flt::FlightState()), 1, "FlightState:\n- FlightState = FlightStateEnum = Unknown"},
                     {record(flt::FlightSettings()), 1, "FlightSettings:\n- FlightType = FlightType = Normal"},
                     {record(flt::FlightFiles()), 20},
                     {record(flt::FlightTimeSync()), 13},
                     {record(flt::DiscardFlight(QString("f-1"), true)), 5, "DiscardFlight:\n- Id = f-1- Discard = true"},
                     {record(flt::Flight()), 87 + robot},
                 });

    // Twenty absent optionals take one zero flag each, and JSON leaves them out. In the time sync,
    // five flags and the plain eight-byte video offset make 13 bytes; that offset is not optional,
    // so JSON shows it even at 0.
    EXPECT_EQ(flt::FlightFiles().toBinary(), QByteArray(20, '\0'));
    EXPECT_EQ(jsonOf(flt::FlightFiles()), QJsonObject());
    EXPECT_EQ(flt::FlightTimeSync().toBinary(), QByteArray(13, '\0'));
    EXPECT_EQ(jsonOf(flt::FlightTimeSync()), QJsonDocument::fromJson(R"({"video_offset": 0})").object());
    EXPECT_EQ(flt::FlightIdentification().toString(),
              "FlightIdentification:\n- FlightUuid = - FlightCount = 0- AssetName = - InspectionName = "
              "- FlightName = - FlightNumber = 0");
}

TEST(FlightRecords, AssetNameTravelsAtVersionTwoOnly)
{
    const flt::FlightIdentification full = identification();
    const WireVersions v1(8, 1);
    const WireVersions v0(8, 0);
    // Texts are a size byte and their letters: 01 75 is the uuid "u", 02 01 the count, 01 41 the
    // asset name "A", 01 49 and 01 46 the inspection and flight names, and 07 the number. Version
    // 1 leaves out 01 41 and nothing else.
    EXPECT_EQ(full.toBinary(), hex("01 75 0201 01 41 01 49 01 46 07"));
    EXPECT_EQ(full.toBinary(&v1), hex("01 75 0201 01 49 01 46 07"));
    // The reader needs the version of the writer: at the default version it would take 01 49 for
    // the asset name and misplace what follows. Putting the name back by hand lets one comparison
    // prove that the other five fields survived.
    flt::FlightIdentification read = decoded<flt::FlightIdentification>(full.toBinary(&v1), &v1);
    EXPECT_EQ(QString(read.assetName()), QString());
    read.setAssetName(QString("A"));
    EXPECT_EQ(read, full);

    // This record has no uuid or count. It drops the asset name at version 0, just as the
    // identification does at version 1.
    const flt::SetFlightIdentification set(QString("A"), QString("I"), QString("F"), 7);
    EXPECT_EQ(set.toBinary(&v0), hex("01 49 01 46 07"));
    EXPECT_EQ(set.toBinary(), hex("01 41 01 49 01 46 07"));

    // JSON and text hold the asset name whatever the version.
    EXPECT_EQ(jsonOf(full)["asset_name"].toString(), "A");

    // Through the family: at version 1 the identification loses its asset name,
    // the flight keeps every field.
    flt::FlightFamily family;
    kelnetqt::FamiliesVersion versions;
    versions.setVersion(8, 1);
    family.setVersions(&versions);
    // Attached before the sends, as it collects messages while they go out; the indexes below
    // follow the order of the calls.
    SentMessages sent(family);
    flt::Flight flight;
    flight.setName(QString("north face"));
    flight.setFlightCount(3);
    family.sendFlightIdentification(full);
    family.sendFlight(flight);
    ASSERT_EQ(sent.messages.size(), 2);
    EXPECT_EQ(sent.messages[0].content(), full.toBinary(&v1));
    EXPECT_EQ(sent.messages[1].content(), flight.toBinary());
}

TEST(FlightRecords, NewerVersionCarriesNothing)
{
    flt::FlightFamily family;
    kelnetqt::FamiliesVersion versions;
    // Version 3 is one above the version these records know, and they then write no bytes at all.
    // ent::Id does not follow the version of family 8 and still writes its size and letter, 01 66
    // for "f".
    versions.setVersion(8, 3);
    family.setVersions(&versions);
    SentMessages sent(family);
    family.sendTimes(flt::Times(5, 6));
    family.sendFlightIdentification(identification());
    flt::Flight flight;
    flight.setId(QString("f"));
    family.sendFlight(flight);
    family.sendDiscardFlight(flt::DiscardFlight(QString("f"), true));
    family.sendCurrentFlightId(ent::Id(QString("f")));
    ASSERT_EQ(sent.messages.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sent.messages[i].content().isEmpty()) << i;
    EXPECT_EQ(sent.messages[4].content(), hex("01 66"));

    // Empty payloads decode to the defaults.
    QSignalSpy times(&family, &flt::FlightFamily::timesReceived);
    QSignalSpy identified(&family, &flt::FlightFamily::flightIdentificationReceived);
    QSignalSpy flights(&family, &flt::FlightFamily::flightReceived);
    // An empty payload is not treated as truncated: each of the three signals is still raised. The
    // spies have to be in place first, since a spy sees only signals raised after its creation.
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(8, 1), QByteArray()), kelnetqt::Header());
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(8, 2), QByteArray()), kelnetqt::Header());
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(8, 8), QByteArray()), kelnetqt::Header());
    // ASSERT ends the test on a wrong count, because at(0) on an empty spy would be out of range.
    ASSERT_EQ(times.count(), 1);
    ASSERT_EQ(identified.count(), 1);
    ASSERT_EQ(flights.count(), 1);
    EXPECT_EQ(times.at(0).at(0).value<flt::Times>(), flt::Times());
    EXPECT_EQ(identified.at(0).at(0).value<flt::FlightIdentification>(), flt::FlightIdentification());
    EXPECT_EQ(flights.at(0).at(0).value<flt::Flight>(), flt::Flight());
}

TEST(FlightRecords, FilesAndTimeSync)
{
    flt::FlightFiles files;
    // -1 travels as FFFF behind its presence byte 01. The 00 before it is the absent video list,
    // and the 18 zeros are the flags of the remaining fields.
    files.setRgbVideoCount(kelnetqt::Optional<qint16>(-1));
    EXPECT_EQ(files.toBinary(), hex("00 01 FFFF") + QByteArray(18, '\0'));
    EXPECT_EQ(decoded<flt::FlightFiles>(files.toBinary()).rgbVideoCount(), kelnetqt::Optional<qint16>(-1));

    // Lists are cut at their capacities on the wire and kept whole in JSON.
    files.setRgbVideos(kelnetqt::Optional<kelnetqt::Vector<kelnetqt::String<255>, 32>>(paths32(40)));
    // All three lists go past their capacities: 40 entries for 32, 70 for 64 and 300 for 255. The
    // entries carry their index, so "i254" as the last image shows that the cut drops the tail.
    kelnetqt::Vector<kelnetqt::String<255>, 64> others;
    for (int i = 0; i < 70; ++i)
        others.append(QStringLiteral("o%1").arg(i));
    files.setOtherFiles(kelnetqt::Optional<kelnetqt::Vector<kelnetqt::String<255>, 64>>(others));
    kelnetqt::Vector<kelnetqt::String<255>, 255> images;
    for (int i = 0; i < 300; ++i)
        images.append(QStringLiteral("i%1").arg(i));
    files.setImages(kelnetqt::Optional<kelnetqt::Vector<kelnetqt::String<255>, 255>>(images));
    files.setFlightLog(kelnetqt::Optional<kelnetqt::String<255>>(longText(300)));
    const flt::FlightFiles wire = decoded<flt::FlightFiles>(files.toBinary());
    EXPECT_EQ(wire.rgbVideos().value().size(), 32);
    EXPECT_EQ(wire.otherFiles().value().size(), 64);
    EXPECT_EQ(wire.images().value().size(), 255);
    EXPECT_EQ(QString(wire.images().value().at(254)), "i254");
    EXPECT_EQ(QString(wire.flightLog().value()), longText(255));
    const QJsonObject json = jsonOf(files);
    EXPECT_EQ(json["rgb_videos"].toArray().size(), 40);
    EXPECT_EQ(json["other_files"].toArray().size(), 70);
    EXPECT_EQ(json["images"].toArray().size(), 300);
    // JSON holds the uncut lists, so a record read from it equals the one in memory; the copy that
    // went over the wire has fewer entries.
    flt::FlightFiles fromJson;
    EXPECT_TRUE(fromJson.fromJson(json));
    EXPECT_EQ(fromJson, files);

    flt::FlightTimeSync sync;
    sync.setVideoOffset(-2);
    sync.setAvOffset(kelnetqt::Optional<qint64>(5));
    // The first two flags are 00 for the absent phase times. -2 follows as eight bytes, low byte
    // first and without a flag, then two more absent offsets, and 01 introduces the offset 5.
    EXPECT_EQ(sync.toBinary(), hex("00 00 FEFFFFFFFFFFFFFF 00 00 01 0500000000000000"));
    EXPECT_EQ(jsonOf(sync), QJsonDocument::fromJson(R"({"video_offset": -2, "av_offset": 5})").object());
    EXPECT_EQ(sync.toString(), "FlightTimeSync:\n- PhaseStartTime = - PhaseEndTime = - VideoOffset = -2"
                               "- ObcOffset = - VioOffset = - AvOffset = 5");
}

TEST(FlightRecords, FlightFields)
{
    flt::Flight flight;
    flight.setName(longText(70));
    for (int i = 0; i < 65; ++i)
        flight.editTags().append(auditedTag(QString::number(i)));
    const flt::Flight wire = decoded<flt::Flight>(flight.toBinary());
    EXPECT_EQ(QString(wire.name()), longText(64));
    EXPECT_EQ(wire.tags().size(), 64);
    EXPECT_EQ(jsonOf(flight)["tags"].toArray().size(), 65);

    // A phase byte beyond the items is kept as read.
    QByteArray bytes = flt::Flight().toBinary();
    // Offset 10 is the place of the phase in a default flight, counted by hand. A field added or
    // widened before it moves the byte, and the number has to follow.
    bytes[10] = 7;
    bool ok = false;
    const flt::Flight phased = decoded<flt::Flight>(bytes, nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(phased.phase().toInt(), 7);
    // The capture starts after decoding, so the one warning expected here comes from turning the
    // phase into its JSON text.
    veldratest::LogCapture log;
    EXPECT_EQ(jsonOf(phased)["phase"].toString(), QString());
    EXPECT_EQ(log.texts(), QStringList({"No matching value in Phase enum value 7"}));

    // Optionals from JSON: missing keeps, null clears, an object sets.
    flt::Flight located;
    located.setLocation(kelnetqt::Optional<geo::Position>(geo::Position(46.5, 6.6, 400.0f)));
    flt::Flight read = located;
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"name": "x"})").object()));
    EXPECT_EQ(read.location(), located.location());
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"location": null})").object()));
    EXPECT_FALSE(read.location().isPresent());
    // The name is not optional. It was "x" after the first read, and a read without its key puts
    // it back to empty, whereas an optional keeps its value.
    EXPECT_EQ(QString(read.name()), QString());
    // The read before cleared the location, so this one builds a new position, and the coordinates
    // that the JSON leaves out are 0.
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"location": {"latitude": 1.5}})").object()));
    EXPECT_EQ(read.location(), kelnetqt::Optional<geo::Position>(geo::Position(1.5, 0.0, 0.0f)));

    // Present and empty differs from absent; tags compare down to their audit.
    flt::Flight described;
    described.setDescription(kelnetqt::Optional<kelnetqt::String<4096>>(QString()));
    EXPECT_NE(described, flt::Flight());
    flt::Flight a;
    flt::Flight b;
    a.editTags().append(auditedTag("me"));
    b.editTags().append(auditedTag("you"));
    EXPECT_NE(a, b);
}

TEST(FlightRecords, FilledRecordsReadBack)
{
    // The values sit at upper edges: 65535 is the most a two-byte field holds, and HandHeld and
    // Varaziv are the last items of their enums.
    checkFilled(8, 2, flt::Times(65535, 1));
    checkFilled(8, 2, flt::FlightState(flt::FlightStateEnum::HandHeld));
    checkFilled(8, 2, flt::FlightSettings(flt::FlightType::Varaziv));
    checkFilled(8, 2, filledFlightFiles());
    checkFilled(8, 2, filledTimeSync());
    checkFilled(8, 2, flt::DiscardFlight(QString("f-9"), true));
    checkFilled(8, 2, filledFlight());
    // 65535 and 255 are the largest values of the two-byte count and the one-byte number. The
    // record makes the trip twice, through bytes and through JSON text, so both forms must carry
    // all six fields.
    const flt::FlightIdentification identification(QString("uuid"), 65535, QString("tank"), QString("yearly"),
                                                   QString("north"), 255);
    EXPECT_EQ(decoded<flt::FlightIdentification>(identification.toBinary()), identification);
    EXPECT_EQ(fromJsonText<flt::FlightIdentification>(QJsonDocument(jsonOf(identification)).toJson().constData()),
              identification);
}
