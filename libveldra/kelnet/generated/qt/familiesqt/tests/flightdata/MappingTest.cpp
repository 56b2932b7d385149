/*
 * Checks the wire and JSON forms of the mapping records and the signals and send slots of their
 * family, message family 36. The family tests push bytes in through receiveMessage and watch the
 * signals with spies, or call send slots and inspect what SentMessages collected. The record tests
 * work without a family: they build a value, encode it, decode it and compare, with exact bytes
 * written out as hex where the layout matters. A recurring theme is that size limits cut the
 * binary form, while the value in memory and its JSON keep everything. Warnings are counted
 * through log captures, so where a capture is opened decides which conversions it sees.
 */
#include "FlightDataChecks.h"
#include "FilledRecords.h"

#include <mappingwire/MapObject.h>
#include <mappingwire/MapSource.h>
#include <mappingwire/MappingFamily.h>
#include <mappingwire/Octree.h>
#include <mappingwire/PointCloud.h>
#include <mappingwire/PointCloudData.h>
#include <mappingwire/PointCloudType.h>
#include <mappingwire/PointData.h>
#include <mappingwire/PointXyzCompressed.h>
#include <mappingwire/RelocalizationData.h>
#include <mappingwire/RelocalizationPosition.h>
#include <mappingwire/RelocalizationState.h>
#include <mappingwire/RelocalizationStatus.h>
#include <mappingwire/Trajectory.h>
#include <mappingwire/TrajectoryPointData.h>

#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/MessageWatcher.h>

#include <QJsonArray>

using namespace familytest;
using namespace flightdatatest;

namespace {

// Each row holds message id, name and payload type; an empty type marks a command without payload.
// The ids leave gaps at 11 to 19 and 22 to 49, which the family test probes as unsupported. A new
// message needs a row here as well as new method counts in that test.
const QList<MessageRow> mappingMessages = {
    {1, "Map", "map::MapObject"},
    {2, "GetMap", "ent::Id"},
    {3, "SetMap", "map::MapObject"},
    {4, "DeleteMap", "ent::Id"},
    {5, "MapList", "ent::IdList"},
    {6, "GetMapList", "ent::GetIdList"},
    {7, "MapListForFlight", "ent::IdList"},
    {8, "GetMapListForFlight", "ent::GetIdList"},
    {9, "MapListForInspection", "ent::IdList"},
    {10, "GetMapListForInspection", "ent::GetIdList"},
    {20, "PointCloudData", "map::PointCloudData"},
    {21, "TrajectoryPointData", "map::TrajectoryPointData"},
    {50, "ScanForRelocalization", ""},
    {51, "ExecuteRelocalization", ""},
    {52, "SkipRelocalization", ""},
    {53, "RelocalizationState", "map::RelocalizationState"},
};

// The top bit of the word belongs to none of the six items, which end at bit 62 (z starts at 43
// and is 20 bits wide). The tests use it to see whether an operation touches bits outside its own
// item.
constexpr quint64 Bit63 = quint64(1) << 63;

// A word from signed millimetres at a scale factor.
map::PointXyzCompressed compressed(int x, int y, int z, int scale)
{
    // Sign and magnitude are stored apart, so the shift works on the absolute value and rounds
    // toward zero: y = -2500 at scale 2 gives a set sign bit and 2500 >> 2 = 625. Zero leaves the
    // sign clear.
    map::PointXyzCompressed word;
    word.setXNeg(x < 0);
    word.setX(quint32(qAbs(x) >> scale));
    word.setYNeg(y < 0);
    word.setY(quint32(qAbs(y) >> scale));
    word.setZNeg(z < 0);
    word.setZ(quint32(qAbs(z) >> scale));
    return word;
}

// Point i has position (i, -2i, 3i) and intensity i, so a lost or shifted point shows up in a
// comparison. The list may be longer than the 150 points that fit on the wire, which the chunk
// tests use on purpose. The intensity is cast to one byte, so it stays distinct only up to a count
// of 256.
map::PointCloudData cloudOf(int count)
{
    map::PointCloudData cloud;
    cloud.setType(map::PointCloudType::CurrentFlight);
    cloud.setScaleFactor(1);
    cloud.setTotalPoints(100000);
    cloud.setFirstIndex(300);
    for (int i = 0; i < count; ++i)
        cloud.editPoints().append(map::PointData(compressed(i, -2 * i, 3 * i, 0), quint8(i)));
    return cloud;
}

// The index serves both as x coordinate and as id, which lets the tests tell positions apart when
// they are cut or swapped.
map::RelocalizationData positionsOf(int count)
{
    map::RelocalizationData data;
    for (int i = 0; i < count; ++i)
        data.editPositions().append(map::RelocalizationPosition(math::Vector3(float(i), 0, 1), QString::number(i)));
    return data;
}

} // namespace

// Pins the constants that both ends of the link must agree on, then drives the family object: its
// message table, ids it doesn't know, truncated and oversized payloads, a command without payload,
// and copying.
TEST(MappingFamily, IdentityAndMessages)
{
    EXPECT_EQ(map::MappingFamily::Id, 36);
    EXPECT_EQ(map::MappingFamily::Version, 0);
    EXPECT_EQ(map::MappingFamily::Hash, 0xFF96);
    EXPECT_EQ(map::MappingFamily::MapId, 1);
    EXPECT_EQ(map::MappingFamily::GetMapListForInspectionId, 10);
    EXPECT_EQ(map::MappingFamily::PointCloudDataId, 20);
    EXPECT_EQ(map::MappingFamily::TrajectoryPointDataId, 21);
    EXPECT_EQ(map::MappingFamily::ScanForRelocalizationId, 50);
    EXPECT_EQ(map::MappingFamily::RelocalizationStateId, 53);

    map::MappingFamily family;
    checkFamily(family, 36, 0, 0xFF96, "MappingFamily", mappingMessages);
    // Sixteen messages with four methods each make 64, plus one more. The sum changes by four with
    // each message of the same shape.
    EXPECT_EQ(ownMethodCount(family), 65);
    // Starting at methodOffset leaves out methods inherited from the base classes. The 48 expected
    // below are three send forms for each of the 16 messages.
    int sendForms = 0;
    for (int i = family.metaObject()->methodOffset(); i < family.metaObject()->methodCount(); ++i)
        sendForms += family.metaObject()->method(i).name().startsWith("send") ? 1 : 0;
    EXPECT_EQ(sendForms, 48);
    EXPECT_EQ(family.messageName(20), "PointCloudData");
    // Unknown ids are shown as two lower-case hex digits, so 11 becomes 0x0b.
    EXPECT_EQ(family.messageName(11), "Unknown(0x0b)");
    EXPECT_EQ(family.messageName(255), "Unknown(0xff)");
    // The ids sit on the edges of the used ranges: 11 follows 10, 22 follows 21, 49 and 54 enclose
    // 50 to 53, and 0 and 255 are the ends of a byte.
    checkUnsupported(family, {0, 11, 22, 49, 54, 255});
    checkPayloadLess(family, 50, &map::MappingFamily::scanForRelocalizationReceived);
    checkPayloadLess(family, 52, &map::MappingFamily::skipRelocalizationReceived);

    // A chunk cut inside its seventh point fails; one with bytes to spare decodes.
    const QByteArray chunk = cloudOf(10).toBinary();
    // The cut leaves 70 bytes: 12 ahead of the points, six whole points of nine bytes, and four
    // bytes of the seventh. The count byte still says 10, so the decoder runs out of input in the
    // middle of a point.
    checkTruncated(family, 20, chunk.left(12 + 6 * 9 + 4), &map::MappingFamily::pointCloudDataReceived);
    // The spy is created after the truncation check so that it counts just the delivery below.
    QSignalSpy chunks(&family, &map::MappingFamily::pointCloudDataReceived);
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(36, 20), chunk + hex("00 00 00")), kelnetqt::Header());
    ASSERT_EQ(chunks.count(), 1);
    EXPECT_EQ(chunks.at(0).at(0).value<map::PointCloudData>(), cloudOf(10));

    // A payload-less command leaves with no content and an open watcher.
    SentMessages sent(family);
    // Nothing here answers the command, so its watcher has to be still unfinished when it is
    // checked below.
    const kelnetqt::MessageWatcher::Ptr watcher = family.sendSkipRelocalization();
    ASSERT_EQ(sent.messages.size(), 1);
    EXPECT_EQ(sent.messages[0].identifier(), kelnetqt::Identifier(36, 52));
    EXPECT_TRUE(sent.messages[0].content().isEmpty());
    ASSERT_TRUE(watcher);
    EXPECT_FALSE(watcher->isFinished());

    // A copy has the same id and parent, and nothing else.
    QObject parent;
    // Declaration order matters: owned and copy live on the stack and have parent as their QObject
    // parent. Being declared later, they are destroyed first and detach themselves; the other way
    // round, parent would try to delete stack objects.
    map::MappingFamily owned(&parent);
    map::MappingFamily copy(owned);
    EXPECT_EQ(copy.family(), 36);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.versions(), nullptr);
}

// The position of a name in each list is its value on the wire: Ready is the fifth status and
// travels as 04, as the relocalization test shows. Inserting a name in the middle would therefore
// change the meaning of bytes.
TEST(MappingFamily, Enums)
{
    checkEnum<map::MapSource>({"Unknown", "Cartiva", "Ondrix"});
    checkEnum<map::PointCloudType>({"Unknown", "CurrentFlight", "Asset", "RelocalizationChunk"});
    checkEnum<map::RelocalizationStatus>({"Unknown", "Standby", "NotAvailable", "LoadingMap", "Ready", "Scanning",
                                          "Relocalizing", "Succeeded", "Failed"});
}

// The records are defined for version 0 of family 36. With version 1 set for that family, map
// records write no bytes and read none, but messages are still sent and signals still emitted.
TEST(MappingFamily, OtherVersionCarriesNothing)
{
    map::MappingFamily family;
    kelnetqt::FamiliesVersion versions;
    versions.setVersion(36, 1);
    family.setVersions(&versions);
    SentMessages sent(family);
    family.sendPointCloudData(cloudOf(3));
    family.sendGetMap(ent::Id(QString("m")));
    ASSERT_EQ(sent.messages.size(), 2);
    EXPECT_TRUE(sent.messages[0].content().isEmpty());
    // The id type isn't tied to the version of family 36, so it is written as usual: length 1,
    // then the letter m.
    EXPECT_EQ(sent.messages[1].content(), hex("01 6D"));

    QSignalSpy states(&family, &map::MappingFamily::relocalizationStateReceived);
    // At version 0 the byte 04 would read as Ready. Here the signal still arrives, but carries a
    // default record with status Unknown.
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(36, 53), hex("04")), kelnetqt::Header());
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).value<map::RelocalizationState>().status(), map::RelocalizationStatus::Unknown);
}

// Covers the 64-bit word that packs three signed coordinates, first its bit layout and then how
// its setters, binary form, JSON and texts treat bits that no item owns.
TEST(MappingRecords, CompressedPoints)
{
    // Each axis takes 21 bits, a sign followed by a 20-bit magnitude, so x starts at bit 0, y at
    // 21 and z at 42.
    checkBitfield<map::PointXyzCompressed>({{"XNeg", "x_neg", 0},
                                            {"X", "x", 1, 20},
                                            {"YNeg", "y_neg", 21},
                                            {"Y", "y", 22, 20},
                                            {"ZNeg", "z_neg", 42},
                                            {"Z", "z", 43, 20}});

    const map::PointXyzCompressed atZero = compressed(1000, -2500, 0, 0);
    EXPECT_EQ(atZero.flags(), (quint64(1000) << 1) | (quint64(1) << 21) | (quint64(2500) << 22));
    EXPECT_EQ(atZero.x(), 1000u);
    EXPECT_TRUE(atZero.yNeg());
    EXPECT_EQ(atZero.y(), 2500u);
    EXPECT_FALSE(atZero.zNeg());
    EXPECT_EQ(atZero.z(), 0u);
    // Scale 2 divides each magnitude by four, 1000 to 250 and 2500 to 625, and leaves the sign bit
    // of y alone.
    const map::PointXyzCompressed atTwo = compressed(1000, -2500, 0, 2);
    EXPECT_EQ(atTwo.flags(), (quint64(250) << 1) | (quint64(1) << 21) | (quint64(625) << 22));

    // A magnitude keeps its low 20 bits and no other bit moves.
    map::PointXyzCompressed word;
    // Bits 63 and 0 are set beforehand because they lie outside x, on both sides of it. The value
    // 2^20 + 5 is one bit too wide; 5 remains, and shifted by one and joined with the sign it
    // gives 0x0B in the lowest byte.
    word.setFlags(Bit63 | 1);
    word.setX((1u << 20) + 5);
    EXPECT_EQ(word.flags(), Bit63 | (quint64(5) << 1) | 1);

    // Bit 63 travels and counts for equality, but has no JSON member.
    EXPECT_EQ(word.toBinary(), hex("0B 00 00 00 00 00 00 80"));
    EXPECT_EQ(decoded<map::PointXyzCompressed>(word.toBinary()), word);
    // The two words differ in bit 63 alone, so the inequality proves that the whole raw word is
    // compared, not the six items.
    map::PointXyzCompressed without = word;
    without.setFlags(word.flags() & ~Bit63);
    EXPECT_NE(without, word);
    EXPECT_EQ(jsonOf(word), QJsonDocument::fromJson(R"({"x_neg": true, "x": 5, "y_neg": false, "y": 0,
        "z_neg": false, "z": 0})").object());
    EXPECT_EQ(word.toString(), "PointXyzCompressed = 0x800000000000000b");
    EXPECT_EQ(map::PointXyzCompressed().toString(), "PointXyzCompressed = 0x0");

    // The bitfield's own reader changes only the bits of its items: bit 63 stays.
    map::PointXyzCompressed read = word;
    // 1048581 is 2^20 + 5 and is masked to 5 like in the setter. The number 1 isn't a JSON
    // boolean, so x_neg reads as false and clears the sign bit that was set before.
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"x": 1048581, "z_neg": true, "x_neg": 1})").object()));
    EXPECT_EQ(read.flags(), Bit63 | (quint64(1) << 42) | (quint64(5) << 1));

    // Inside a point it reads into a fresh word.
    map::PointData point(word, 9);
    // The point starts with a filled word and intensity 9. Reading replaces both: bit 63 and the
    // old x are gone, and the missing intensity becomes 0 instead of staying 9. The word is 3 <<
    // 22, shown as 0xc00000 below.
    EXPECT_TRUE(point.fromJson(QJsonDocument::fromJson(R"({"position": {"y": 3}})").object()));
    EXPECT_EQ(point.position().flags(), quint64(3) << 22);
    EXPECT_EQ(point.intensity(), 0);
    EXPECT_EQ(point.toString(), "PointData:\n- Position = PointXyzCompressed = 0xc00000- Intensity = 0");

    EXPECT_EQ(map::PointXyzCompressed::toString(map::PointXyzCompressed::Bits(6)), QString());
    EXPECT_EQ(map::PointXyzCompressed::toString(map::PointXyzCompressed::ZNeg), "ZNeg");
    // An unknown name falls back to XNeg, which is also a valid answer, so the warning is the one
    // sign that tells the two cases apart.
    veldratest::LogCapture log;
    EXPECT_EQ(map::PointXyzCompressed::fromString("Q"), map::PointXyzCompressed::XNeg);
    EXPECT_EQ(log.texts(), QStringList({"Unknown value \"Q\" for bitfield PointXyzCompressed"}));
}

// Covers the limit of 150 points per chunk on writing and on reading, and how the type field
// handles values and keys it can't match.
TEST(MappingRecords, PointCloudChunks)
{
    // One point more than a chunk carries. The expected 1362 bytes are 12 ahead of the points plus
    // 150 times 9, and byte 11, the last before the points, holds the count actually written.
    const map::PointCloudData full = cloudOf(151);
    const QByteArray bytes = full.toBinary();
    EXPECT_EQ(bytes.size(), 1362);
    EXPECT_EQ(quint8(bytes.at(11)), 150);
    const map::PointCloudData read = decoded<map::PointCloudData>(bytes);
    EXPECT_EQ(read.points().size(), 150);
    EXPECT_EQ(read.points().at(149), full.points().at(149));
    // JSON has no such limit: all 151 points are written and read back, so the value from JSON
    // equals the original while the one from bytes does not.
    EXPECT_EQ(jsonOf(full)["points"].toArray().size(), 151);
    map::PointCloudData fromJson;
    EXPECT_TRUE(fromJson.fromJson(full.toJson()));
    EXPECT_EQ(fromJson.points().size(), 151);
    EXPECT_EQ(fromJson, full);

    // A count byte of 200 reads 150 points and leaves the rest.
    QByteArray counted = cloudOf(200).toBinary().left(12);
    // Writing had already lowered the count to 150, so it is overwritten by hand. All 200 points
    // follow it, which shows that reading stops at the limit and not for want of bytes.
    counted[11] = char(200);
    for (int i = 0; i < 200; ++i)
        counted += map::PointData(compressed(i, 0, 0, 0), 1).toBinary();
    // The flag starts as false, so a true value below must have been set by the decoding.
    bool ok = false;
    EXPECT_EQ(decoded<map::PointCloudData>(counted, nullptr, &ok).points().size(), 150);
    EXPECT_TRUE(ok);

    // A type byte beyond the items decodes; its text is empty, with a warning.
    QByteArray typed = cloudOf(0).toBinary();
    // The type is the first byte of the chunk. The enum has items 0 to 3, so 7 matches none of
    // them.
    typed[0] = 7;
    const map::PointCloudData odd = decoded<map::PointCloudData>(typed, nullptr, &ok);
    EXPECT_TRUE(ok);
    // Opened after the decoding, this capture holds only what toString logs, which is one warning.
    veldratest::LogCapture log;
    EXPECT_TRUE(odd.toString().startsWith("PointCloudData:\n- Type = PointCloudType = - RelocId = 0"));
    EXPECT_EQ(log.texts(), QStringList({"No matching value in PointCloudType enum value 7"}));

    // A missing type warns and stays Unknown; a null one is silent.
    veldratest::LogCapture missing;
    EXPECT_EQ(fromJsonText<map::PointCloudData>("{}").type(), map::PointCloudType::Unknown);
    EXPECT_EQ(fromJsonText<map::PointCloudData>(R"({"type": null})").type(), map::PointCloudType::Unknown);
    EXPECT_EQ(warnings(missing, "No matching value in PointCloudType enum for"), 1);
}

// The 28 bytes are seven floats, three for the position and four for the quaternion. In JSON a
// missing quaternion and a null one differ: missing gives all zeros, null gives the default 1, 0,
// 0, 0.
TEST(MappingRecords, TrajectoryPoint)
{
    EXPECT_EQ(map::TrajectoryPointData().toBinary().size(), 28);
    const map::TrajectoryPointData onlyNull = fromJsonText<map::TrajectoryPointData>(R"({"position": null})");
    EXPECT_EQ(onlyNull.quaternion(), math::Quaternion(0, 0, 0, 0));
    const map::TrajectoryPointData bothNull =
        fromJsonText<map::TrajectoryPointData>(R"({"position": null, "quaternion": null})");
    EXPECT_EQ(bothNull.quaternion(), math::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(bothNull.position(), math::Vector3());
}

// Covers the map record and those nested in it: sizes of default values, the limits on ids and
// lists, hand-made bytes with too large a count, and the JSON rules for enums and the optional
// transform.
TEST(MappingRecords, MapObject)
{
    // Each row gives a record, its encoded size and, for some, its text. The sizes add up from the
    // parts: an empty string is one length byte, an absent optional one flag byte, an empty list
    // one count byte. A default PointCloud thus takes 3 bytes, and a position with a one-letter id
    // 12 + 2 = 14.
    checkRecords(36, 0,
                 {
                     {record(map::MapObject()), 28},
                     {record(map::Octree()), 2, "Octree:\n- FilePath = - Version = 0"},
                     {record(map::PointCloud()), 3, "PointCloud:\n- Id = - FilePath = - Octree = "},
                     {record(map::Trajectory()), 2, "Trajectory:\n- Id = - FilePath = "},
                     {record(map::RelocalizationData()), 1, "RelocalizationData:\n- Positions = "},
                     {record(map::RelocalizationState()), 1},
                     {record(map::RelocalizationPosition(math::Vector3(), QString("c"))), 14},
                     {record(map::PointData()), 9},
                     {record(cloudOf(150)), 1362},
                 });
    EXPECT_EQ(map::MapObject().toBinary(), QByteArray(9, '\0') + ent::Audit().toBinary() + QByteArray(1, '\0'));
    // QJsonObject returns its keys sorted, so this list says nothing about wire order. The
    // transform isn't in it because it is absent by default.
    EXPECT_EQ(jsonOf(map::MapObject()).keys(), QStringList({"audit", "folder_path", "id", "parent_id", "parent_type",
                                                            "point_clouds", "source", "trajectories"}));

    map::MapObject object;
    object.setSource(map::MapSource::Cartiva);
    object.setParentType(ent::Type::Flight);
    // The setter keeps all 40 characters; the cut to 36 happens on writing. A value read back from
    // bytes can therefore differ from the one sent.
    object.setId(longText(40));
    EXPECT_TRUE(object.toString().contains("- ParentType = Type = Flight"));
    EXPECT_TRUE(object.toString().contains("- Source = MapSource = Cartiva"));
    EXPECT_EQ(QString(decoded<map::MapObject>(object.toBinary()).id()), longText(36));
    EXPECT_EQ(QString(object.id()), longText(40));

    // 17 point clouds: 16 on the wire, 17 in JSON and back.
    for (int i = 0; i < 17; ++i)
        object.editPointClouds().append(map::PointCloud(QString::number(i), QString("cloud.las"), {}));
    EXPECT_EQ(decoded<map::MapObject>(object.toBinary()).pointClouds().size(), 16);
    // Comparing with the untouched original shows that all 17 clouds and the 40-character id
    // survive JSON.
    map::MapObject fromJson;
    EXPECT_TRUE(fromJson.fromJson(object.toJson()));
    EXPECT_EQ(fromJson.pointClouds().size(), 17);
    EXPECT_EQ(fromJson, object);

    // A count of 200 reads 16 point clouds; the next byte is the trajectories' count.
    QByteArray counted = hex("00 00 00 00 00 00 C8");
    for (int i = 0; i < 16; ++i)
        counted += map::PointCloud(QString::number(i), QString(), {}).toBinary();
    // These bytes follow directly on the sixteenth cloud: one trajectory with id t and an empty
    // path, then one more byte, the audit and a last byte. Had the decoder gone on toward 200
    // clouds, it would have taken them for a seventeenth cloud.
    counted += hex("01 01 74 00") + hex("00") + ent::Audit().toBinary() + hex("00");
    bool ok = false;
    const map::MapObject clamped = decoded<map::MapObject>(counted, nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(clamped.pointClouds().size(), 16);
    EXPECT_EQ(QString(clamped.pointClouds().at(15).id()), "15");
    EXPECT_EQ(clamped.trajectories(), (kelnetqt::Vector<map::Trajectory, 16>({map::Trajectory(QString("t"), QString())})));

    // Sources by exact name; a transform kept when missing, cleared by null.
    struct Case
    {
        const char* json;
        map::MapSource::Value source;
        int warnings;
    };
    for (const Case& c : {Case{R"({"source": "Ondrix"})", map::MapSource::Ondrix, 0},
                          Case{R"({"source": "ondrix"})", map::MapSource::Unknown, 1},
                          Case{R"({"source": null})", map::MapSource::Unknown, 0}}) {
        SCOPED_TRACE(c.json);
        veldratest::LogCapture log;
        map::MapObject value;
        EXPECT_TRUE(value.fromJson(QJsonDocument::fromJson(c.json).object()));
        EXPECT_EQ(value.source(), c.source);
        // The parent type is missing from the JSON too and logs a warning of its own, so only
        // messages that name MapSource are counted.
        EXPECT_EQ(warnings(log, "No matching value in MapSource enum for"), c.warnings);
    }
    veldratest::LogCapture quiet; // the missing enum members warn
    map::MapObject transformed;
    // Only the presence flag is set, the transform's value stays at its default. That is enough to
    // make the object differ from a default one.
    transformed.editTransform().setPresent(true);
    map::MapObject kept = transformed;
    EXPECT_TRUE(kept.fromJson(QJsonObject()));
    EXPECT_TRUE(kept.transform().isPresent());
    EXPECT_NE(kept, map::MapObject());
    EXPECT_TRUE(kept.fromJson(QJsonDocument::fromJson(R"({"transform": null})").object()));
    EXPECT_FALSE(kept.transform().isPresent());

    // A source beyond the items travels as its byte, with empty texts.
    map::MapSource five;
    // fromInt stores the number without checking it against the items. Each of the two text
    // conversions below, toJson and toString, then logs its own warning.
    five.fromInt(5);
    EXPECT_EQ(five.toBinary(), hex("05"));
    veldratest::LogCapture log;
    EXPECT_EQ(five.toJson(), QJsonValue(QString()));
    EXPECT_EQ(five.toString(), "MapSource = ");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in MapSource enum value 5",
                                        "No matching value in MapSource enum value 5"}));
}

// The octree version is one signed byte. From JSON 300 keeps its low byte, 300 - 256 = 44, while
// -1 fits and stays.
TEST(MappingRecords, OctreeVersionAndPresence)
{
    EXPECT_EQ(fromJsonText<map::Octree>(R"({"version": 300})").version(), 44);
    const map::Octree negative = fromJsonText<map::Octree>(R"({"version": -1})");
    EXPECT_EQ(negative.version(), -1);
    EXPECT_EQ(negative.toString(), "Octree:\n- FilePath = - Version = -1");

    // A clear presence byte makes a present octree absent.
    map::PointCloud cloud(QString("c"), QString("f"), kelnetqt::Optional<map::Octree>(map::Octree(QString("o"), 3)));
    // In order: id c and path f, each after its length byte, then the presence byte 01, and the
    // octree with path o and version 3.
    EXPECT_EQ(cloud.toBinary(), hex("01 63 01 66 01 01 6F 03"));
    // The bytes are read into the cloud that already holds an octree, so the 00 flag has to clear
    // it and not merely skip it.
    EXPECT_TRUE(cloud.fromBinary(hex("01 63 01 66 00")));
    EXPECT_FALSE(cloud.octree().isPresent());
    EXPECT_EQ(cloud, map::PointCloud(QString("c"), QString("f"), {}));
}

// Covers the status record, with values and names that match no item, and the position list with
// its limit of 16 on the wire.
TEST(MappingRecords, Relocalization)
{
    bool ok = false;
    const map::RelocalizationState ready = decoded<map::RelocalizationState>(hex("04"), nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ready.status(), map::RelocalizationStatus::Ready);
    EXPECT_EQ(jsonOf(ready), QJsonDocument::fromJson(R"({"status": "Ready"})").object());
    EXPECT_EQ(ready.toString(), "RelocalizationState:\n- Status = RelocalizationStatus = Ready");

    // The status has items 0 to 8. The byte 12 matches none, yet decoding succeeds and keeps the
    // number.
    const map::RelocalizationState twelve = decoded<map::RelocalizationState>(hex("0C"), nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(twelve.status().toInt(), 12);
    {
        // An unmatched number doesn't survive JSON: it is written as empty text, which matches no
        // name when read back, so 12 ends up as Unknown. Writing and reading log different
        // messages, so one capture can count both.
        veldratest::LogCapture log;
        const QJsonObject json = jsonOf(twelve);
        EXPECT_EQ(json["status"].toString(), QString());
        EXPECT_TRUE(twelve.toString().endsWith("RelocalizationStatus = "));
        EXPECT_EQ(warnings(log, "No matching value in RelocalizationStatus enum value 12"), 2);
        // Starting from Failed makes sure that the Unknown below comes from the reading and isn't
        // a leftover default.
        map::RelocalizationState back(map::RelocalizationStatus::Failed);
        EXPECT_TRUE(back.fromJson(json));
        EXPECT_EQ(back.status(), map::RelocalizationStatus::Unknown);
        EXPECT_EQ(warnings(log, "No matching value in RelocalizationStatus enum for"), 1);
    }
    // The capture spans both reads, and the single warning belongs to the lower-case name; null
    // gives Unknown silently.
    veldratest::LogCapture lower;
    EXPECT_EQ(fromJsonText<map::RelocalizationState>(R"({"status": "ready"})").status(),
              map::RelocalizationStatus::Unknown);
    EXPECT_EQ(fromJsonText<map::RelocalizationState>(R"({"status": null})").status(),
              map::RelocalizationStatus::Unknown);
    EXPECT_EQ(warnings(lower, "No matching value in RelocalizationStatus enum for"), 1);

    // 20 positions: 16 on the wire, 20 in JSON and back; order counts.
    const map::RelocalizationData twenty = positionsOf(20);
    const QByteArray bytes = twenty.toBinary();
    EXPECT_EQ(bytes.at(0), 16);
    EXPECT_EQ(decoded<map::RelocalizationData>(bytes).positions().size(), 16);
    EXPECT_EQ(jsonOf(twenty)["positions"].toArray().size(), 20);
    map::RelocalizationData read;
    EXPECT_TRUE(read.fromJson(twenty.toJson()));
    EXPECT_EQ(read, twenty);
    EXPECT_TRUE(fromJsonText<map::RelocalizationData>(R"({"positions": null})").positions().isEmpty());
    EXPECT_TRUE(fromJsonText<map::RelocalizationData>("{}").positions().isEmpty());
    // Both lists hold the same two positions, so only their order can make them unequal.
    map::RelocalizationData swapped = positionsOf(2);
    std::swap(swapped.editPositions()[0], swapped.editPositions()[1]);
    EXPECT_NE(swapped, positionsOf(2));
}

// Encodes and reads back records with their fields filled, at family 36 and version 0. The cloud
// has exactly 150 points, the most a chunk carries; one more would be cut on the wire and no
// longer compare equal.
TEST(MappingRecords, FilledRecordsReadBack)
{
    checkFilled(36, 0, filledMapObject());
    checkFilled(36, 0, filledCloud(150));
    checkFilled(36, 0, filledRelocalization());
    checkFilled(36, 0, map::RelocalizationState(map::RelocalizationStatus::Failed));
    checkFilled(36, 0, map::TrajectoryPointData(math::Vector3(1, -2, 3), math::Quaternion(0.5f, -0.5f, 0.5f, 0.5f)));
}
