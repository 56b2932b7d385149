/*
 * Checks the point-of-interest and snapshot records, the picture and thermal records nested in
 * them, and their message family, number 32. Family tests feed bytes to receiveMessage or call
 * send slots and look at the resulting signals and messages. Record tests compare exact bytes and
 * JSON, then read them back. Much of it concerns three states that are easy to mix up: a field
 * that is absent, one that is present but empty, and one whose JSON key is missing. Lists and
 * texts are cut to their limits only when written as bytes.
 */
#include "FlightDataChecks.h"
#include "FilledRecords.h"

#include <poiwire/ColorMap.h>
#include <poiwire/Criticality.h>
#include <poiwire/LineAnnotation.h>
#include <poiwire/Picture.h>
#include <poiwire/PictureAnnotations.h>
#include <poiwire/PictureProperties.h>
#include <poiwire/PointAnnotation.h>
#include <poiwire/PointOfInterest.h>
#include <poiwire/PointOfInterestFamily.h>
#include <poiwire/Snapshot.h>
#include <poiwire/TakeSnapshot.h>
#include <poiwire/ThermalMinMax.h>
#include <poiwire/ThermalProperties.h>

#include <kelnetqt/FamiliesVersion.h>

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace familytest;
using namespace flightdatatest;

namespace {

// Id, name and payload type of the 19 messages. Number 9 is left free between the
// point-of-interest messages and the snapshot messages, and the family test expects it to be
// unknown.
const QList<MessageRow> poiMessages = {
    {1, "PointOfInterest", "poi::PointOfInterest"},
    {2, "GetPointOfInterest", "ent::Id"},
    {3, "SetPointOfInterest", "poi::PointOfInterest"},
    {4, "DeletePointOfInterest", "ent::Id"},
    {5, "PointOfInterestList", "ent::IdList"},
    {6, "GetPointOfInterestList", "ent::GetIdList"},
    {7, "PointOfInterestListForAsset", "ent::IdList"},
    {8, "GetPointOfInterestListForAsset", "ent::GetIdList"},
    {10, "Snapshot", "poi::Snapshot"},
    {11, "GetSnapshot", "ent::Id"},
    {12, "SetSnapshot", "poi::Snapshot"},
    {13, "DeleteSnapshot", "ent::Id"},
    {14, "SnapshotList", "ent::IdList"},
    {15, "GetSnapshotList", "ent::GetIdList"},
    {16, "SnapshotListForPointOfInterest", "ent::IdList"},
    {17, "GetSnapshotListForPointOfInterest", "ent::GetIdList"},
    {18, "SnapshotListForFlight", "ent::IdList"},
    {19, "GetSnapshotListForFlight", "ent::GetIdList"},
    {20, "TakeSnapshot", "poi::TakeSnapshot"},
};

// Id and key both carry the number, so a test can tell which tags survived a cut.
tag::Tag numberedTag(int i)
{
    tag::Tag tag;
    tag.setId(QStringLiteral("tag-%1").arg(i));
    tag.setKey(QStringLiteral("k%1").arg(i));
    return tag;
}

} // namespace

// Pins the family's constants and message table, then checks the ids around the used ranges and
// the length rules of a fixed-size payload.
TEST(PointOfInterestFamily, IdentityAndMessages)
{
    EXPECT_EQ(poi::PointOfInterestFamily::Id, 32);
    EXPECT_EQ(poi::PointOfInterestFamily::Version, 0);
    EXPECT_EQ(poi::PointOfInterestFamily::Hash, 0xFFD4);
    EXPECT_EQ(poi::PointOfInterestFamily::PointOfInterestId, 1);
    EXPECT_EQ(poi::PointOfInterestFamily::GetPointOfInterestListForAssetId, 8);
    EXPECT_EQ(poi::PointOfInterestFamily::SnapshotId, 10);
    EXPECT_EQ(poi::PointOfInterestFamily::GetSnapshotListForFlightId, 19);
    EXPECT_EQ(poi::PointOfInterestFamily::TakeSnapshotId, 20);

    poi::PointOfInterestFamily family;
    checkFamily(family, 32, 0, 0xFFD4, "PointOfInterestFamily", poiMessages);
    // Four methods for each of the 19 messages make 76, plus one, the same pattern as in the
    // mapping family.
    EXPECT_EQ(ownMethodCount(family), 77);
    EXPECT_EQ(family.messageName(9), "Unknown(0x09)");
    EXPECT_EQ(family.messageName(21), "Unknown(0x15)");
    checkUnsupported(family, {0, 9, 21, 255});

    // TakeSnapshot decodes from 11 bytes, not fewer; bytes after them are ignored.
    checkTruncated(family, 20, hex("01 00 00 00 00 00 00 00 03 02"), &poi::PointOfInterestFamily::takeSnapshotReceived);
    // Eight bytes of time, one of criticality and two of counter make the 11. Numbers are
    // little-endian, so 02 01 reads as 0x0102; the two FF bytes are left over. The spy starts
    // after the truncation check and sees only this delivery.
    QSignalSpy taken(&family, &poi::PointOfInterestFamily::takeSnapshotReceived);
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(32, 20), hex("01 00 00 00 00 00 00 00 03 02 01 FF FF")),
                          kelnetqt::Header());
    ASSERT_EQ(taken.count(), 1);
    EXPECT_EQ(taken.at(0).at(0).value<poi::TakeSnapshot>(), poi::TakeSnapshot(1, poi::Criticality::High, 0x0102));
}

TEST(PointOfInterestFamily, Enums)
{
    // The position in each list is the value in the bytes and the item used as a fallback: High is
    // 3, and item 0 is what a missing or unmatched JSON text gives.
    checkEnum<poi::Criticality>({"None", "Low", "Medium", "High", "Critical"});
    checkEnum<poi::ColorMap>({"IronBow", "RainBow", "GreyScale", "Jet", "Viridis"});

    // A byte beyond the items is kept as read; its text is empty, with a warning.
    bool ok = false;
    const poi::TakeSnapshot take = decoded<poi::TakeSnapshot>(hex("00 00 00 00 00 00 00 00 09 00 00"), nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(take.criticality().toInt(), 9);
    EXPECT_NE(take, poi::TakeSnapshot());
    // Opened after the decoding, so it holds just the one warning from toString.
    veldratest::LogCapture log;
    EXPECT_EQ(take.toString(), "TakeSnapshot:\n- Time = 0- Criticality = Criticality = - Counter = 0");
    EXPECT_EQ(log.texts(), QStringList({"No matching value in Criticality enum value 9"}));
}

// Sizes of default records, and texts where they are short. Nested sizes are part of the sums, so
// a changed inner record shows up in the outer rows too.
TEST(PointOfInterestRecords, DefaultSizesAndTexts)
{
    const ent::Audit audit;
    const int auditSize = audit.toBinary().size();
    // An assertion that stops the test, because the sizes of the point of interest and the
    // snapshot below are computed from this number.
    ASSERT_EQ(auditSize, 18);
    // Marking the thermal range as present adds its 24 bytes, six values of four bytes each, and
    // takes the record from 15 to 39. The flag byte is counted in both.
    poi::ThermalProperties withMinMax;
    withMinMax.editMinMax().setPresent(true);
    checkRecords(32, 0,
                 {
                     {record(poi::PointOfInterest()), 6 + auditSize},
                     {record(poi::ThermalMinMax()), 24,
                      "ThermalMinMax:\n- SelectedMin = 0- SelectedMax = 65535- FrameMin = 0- FrameMax = 65535"
                      "- VideoMin = 0- VideoMax = 65535"},
                     {record(poi::ThermalProperties()), 15},
                     {record(withMinMax), 39},
                     {record(poi::PictureProperties()), 45},
                     {record(poi::PointAnnotation()), 9},
                     {record(poi::LineAnnotation()), 18},
                     {record(poi::PictureAnnotations()), 2},
                     {record(poi::Picture()), 5, "Picture:\n- OriginalRbg = - OriginalThermal = - Result = - Properties = "
                                                 "- Annotations = "},
                     {record(poi::TakeSnapshot(1, poi::Criticality::High, 0x0102)), 11,
                      "TakeSnapshot:\n- Time = 1- Criticality = Criticality = High- Counter = 258"},
                     {record(poi::Snapshot()), 25 + auditSize},
                 });
}

// Some picture fields default to 1 instead of 0, so a default record isn't all zero bytes. The
// test also shows that an optional can hold a value while being absent.
TEST(PointOfInterestRecords, PictureDefaults)
{
    // Five absent optionals are five flag bytes of 0, and none of them gets a JSON key.
    EXPECT_EQ(poi::Picture().toBinary(), QByteArray(5, '\0'));
    EXPECT_EQ(jsonOf(poi::Picture()), QJsonObject());

    const poi::PictureProperties properties;
    EXPECT_EQ(properties.contrast(), 1.0f);
    EXPECT_EQ(properties.zoomLevel(), 1.0f);
    EXPECT_EQ(properties.brightness(), 0.0f);
    EXPECT_EQ(properties.thermal().opacity(), 1.0f);
    // The range is absent by default, yet value() still gives its defaults. Callers have to ask
    // isPresent to know whether it counts.
    EXPECT_EQ(properties.thermal().minMax().value().frameMax(), 65535);
    // 0000803F is 1.0 as a little-endian float, here for contrast and zoom level and, in the
    // second row, the thermal opacity. The first row has 30 bytes, the thermal part 15.
    EXPECT_EQ(properties.toBinary(),
              hex("00 0000000000000000 00000000 0000803F 0000803F 0000000000000000 00"
                  " 00 0000803F 0000000000000000 00 00"));

    poi::ThermalProperties thermal;
    // With the flag set, the default range is written after the 01 byte as three pairs of 0 and
    // 65535, the latter as FFFF0000.
    thermal.editMinMax().setPresent(true);
    EXPECT_EQ(thermal.toBinary(),
              hex("00 0000803F 0000000000000000 01 00000000 FFFF0000 00000000 FFFF0000 00000000 FFFF0000 00"));

    // An absent optional is neither written nor compared, whatever it holds.
    poi::ThermalProperties other;
    // editValue changes the stored value but doesn't make the optional present, so the 7 stays
    // invisible to the comparison.
    other.editMinMax().editValue().setFrameMax(7);
    EXPECT_EQ(other, poi::ThermalProperties());
    // Now the 7 counts, and it differs from the 65535 in the other record.
    other.editMinMax().setPresent(true);
    EXPECT_NE(other, thermal);
}

// Reading JSON into a record doesn't fall back to its constructor defaults. A plain field without
// a key becomes 0, even where a new record has 1 or 65535, so writers must send complete objects.
TEST(PointOfInterestRecords, MissingJsonKeysReadZeroNotTheDefaults)
{
    veldratest::LogCapture log;
    const poi::PictureProperties properties = fromJsonText<poi::PictureProperties>(
        R"({"camera_model": "Xacti", "thermal": {"enabled": true, "min_max": {"selected_max": 9},
            "color_map": "Jet"}})");
    // Both enum keys are given and valid, and missing numbers or booleans are silent, so nothing
    // is logged.
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join('\n').toStdString();
    EXPECT_EQ(properties.cameraModel(), id::CameraModel::Xacti);
    EXPECT_EQ(properties.contrast(), 0.0f);
    EXPECT_EQ(properties.zoomLevel(), 0.0f);
    EXPECT_TRUE(properties.thermal().enabled());
    EXPECT_EQ(properties.thermal().opacity(), 0.0f);
    // The min_max object makes the optional present; inside it the same rule holds, so frameMax is
    // 0 and not 65535.
    ASSERT_TRUE(properties.thermal().minMax().isPresent());
    EXPECT_EQ(properties.thermal().minMax().value().selectedMax(), 9);
    EXPECT_EQ(properties.thermal().minMax().value().frameMax(), 0);
    EXPECT_EQ(properties.thermal().colorMap(), poi::ColorMap::Jet);

    // Missing records read from an empty object, missing enums warn and give item 0.
    veldratest::LogCapture empty;
    // The thermal key is missing as well, but its color map still logs a warning and its opacity
    // still turns 0, as if an empty object had been given.
    const poi::PictureProperties bare = fromJsonText<poi::PictureProperties>("{}");
    EXPECT_EQ(bare.thermal().opacity(), 0.0f);
    EXPECT_FALSE(bare.thermal().minMax().isPresent());
    EXPECT_EQ(bare.thermal().colorMap(), poi::ColorMap::IronBow);
    EXPECT_EQ(bare.cameraModel(), id::CameraModel::Unknown);
    EXPECT_EQ(warnings(empty, "No matching value in ColorMap enum for"), 1);
    EXPECT_EQ(warnings(empty, "No matching value in CameraModel enum for"), 1);

    // Written JSON always holds the non-optional keys and no absent optional.
    EXPECT_EQ(jsonOf(poi::PictureProperties()).keys(),
              QStringList({"brightness", "camera_model", "contrast", "image_size", "thermal", "undistorted",
                           "zoom_center", "zoom_level"}));
    // The range is absent here, so its min_max key is left out.
    EXPECT_EQ(jsonOf(poi::ThermalProperties()).keys(),
              QStringList({"color_map", "enabled", "offset", "opacity"}));
}

// The points and lines are optional lists, so absent and empty are different states. Each list
// carries at most 32 entries on the wire.
TEST(PointOfInterestRecords, AnnotationLists)
{
    poi::PictureAnnotations annotations;
    annotations.editPoints().setPresent(true);
    // Flag 01 and count 00 for the present but empty points, then flag 00 for the absent lines.
    EXPECT_EQ(annotations.toBinary(), hex("01 00 00"));
    EXPECT_EQ(jsonOf(annotations), QJsonDocument::fromJson(R"({"points": []})").object());

    for (int i = 0; i < 33; ++i)
        annotations.editLines().editValue().append(poi::LineAnnotation(QString::number(i), math::Line(), i % 2));
    // Appending through editValue doesn't set the flag, so without this call the 33 lines would be
    // neither written nor compared.
    annotations.editLines().setPresent(true);
    const QByteArray bytes = annotations.toBinary();
    // Byte 3 is the count of the lines, after the flag and count of the empty points and the flag
    // of the lines.
    EXPECT_EQ(bytes.at(3), 32);
    const poi::PictureAnnotations read = decoded<poi::PictureAnnotations>(bytes);
    EXPECT_EQ(read.lines().value().size(), 32);
    EXPECT_EQ(read.lines().value().at(31), annotations.lines().value().at(31));
    EXPECT_EQ(jsonOf(annotations)["lines"].toArray().size(), 33);
    // Equality here also covers the points: an empty list that is present comes back from JSON as
    // present, not as absent.
    poi::PictureAnnotations fromJson;
    EXPECT_TRUE(fromJson.fromJson(annotations.toJson()));
    EXPECT_EQ(fromJson, annotations);
}

// Follows the snapshot's optional fields through bytes and JSON: a single float, a list of paths
// that is cut or empty, and a text cut at its byte limit.
TEST(PointOfInterestRecords, SnapshotBytesAndJson)
{
    // A default snapshot: 25 bytes of its own with the audit before the path flag.
    const QByteArray audit = ent::Audit().toBinary();
    EXPECT_EQ(poi::Snapshot().toBinary(), QByteArray(24, '\0') + audit + QByteArray(1, '\0'));

    poi::Snapshot snapshot;
    // A present pitch turns its flag to 01 and adds four bytes of float. The eight zero bytes
    // after it belong to the fields up to the audit.
    snapshot.setCameraPitch(kelnetqt::Optional<float>(1.0f));
    // id, time, comment, poiId, flightId, cameraImage, criticality and cameraPose take 15 bytes.
    EXPECT_EQ(snapshot.toBinary(), QByteArray(15, '\0') + hex("01 0000803F") + QByteArray(8, '\0') + audit
                                       + QByteArray(1, '\0'));
    EXPECT_EQ(jsonOf(snapshot)["camera_pitch"].toDouble(), 1.0);
    EXPECT_FALSE(jsonOf(poi::Snapshot()).contains("camera_pitch"));

    // 33 screenshot paths travel as 32; the JSON form keeps them all.
    QStringList paths;
    for (int i = 0; i < 33; ++i)
        paths.append(QStringLiteral("/shots/%1.png").arg(i));
    // The 32 in the type isn't enforced by append: the vector takes all 33 paths and loses the
    // last one only on writing.
    kelnetqt::Vector<kelnetqt::String<255>, 32> context;
    for (const QString& path : paths)
        context.append(path);
    snapshot.setContext3d(kelnetqt::Optional<kelnetqt::Vector<kelnetqt::String<255>, 32>>(context));
    const poi::Snapshot read = decoded<poi::Snapshot>(snapshot.toBinary());
    ASSERT_TRUE(read.context3d().isPresent());
    EXPECT_EQ(read.context3d().value().size(), 32);
    // Index 31 is the last path that fits, so the cut takes from the end and keeps the order.
    EXPECT_EQ(QString(read.context3d().value().at(31)), paths.at(31));
    EXPECT_EQ(jsonOf(snapshot)["context_3d"].toArray().size(), 33);

    // A present list without paths is written as an empty JSON array and as flag 01 with count 00.
    // With the other fields at their defaults the flag is at offset 21.
    poi::Snapshot emptyContext;
    emptyContext.editContext3d().setPresent(true);
    EXPECT_EQ(jsonOf(emptyContext)["context_3d"], QJsonArray());
    const QByteArray emptyBytes = emptyContext.toBinary();
    EXPECT_EQ(emptyBytes.mid(21, 2), hex("01 00"));

    // A long path is cut to whole characters within 255 bytes.
    poi::Snapshot longPath;
    // The character takes two bytes in UTF-8, so 200 of them need 400. Within 255 bytes 127 fit,
    // using 254; the last byte stays unused, since half a character would be invalid.
    longPath.setThumbnail(kelnetqt::Optional<kelnetqt::String<255>>(QString(200, QChar(0x00e9))));
    const poi::Snapshot cut = decoded<poi::Snapshot>(longPath.toBinary());
    EXPECT_EQ(QString(cut.thumbnail().value()), QString(127, QChar(0x00e9)));
    EXPECT_EQ(QString(longPath.thumbnail().value()).size(), 200);
}

// Plain fields and optionals treat a missing key differently: the criticality is reset to item 0,
// while an optional keeps what it had. The test covers both, along with null and inexact names.
TEST(PointOfInterestRecords, SnapshotFromJson)
{
    poi::Snapshot snapshot;
    snapshot.setCameraPitch(kelnetqt::Optional<float>(12.5f));

    // The criticality text must match exactly; a missing key warns too, a null one does not.
    struct Case
    {
        const char* json;
        int warnings;
    };
    for (const Case& c : {Case{R"({"criticality": "HIGH"})", 1}, Case{R"({})", 1}, Case{R"({"criticality": null})", 0}}) {
        SCOPED_TRACE(c.json);
        poi::Snapshot value;
        // Starts from a value other than None, so that the expected None must come from the
        // reading.
        value.setCriticality(poi::Criticality::Critical);
        veldratest::LogCapture log;
        EXPECT_TRUE(value.fromJson(QJsonDocument::fromJson(c.json).object()));
        EXPECT_EQ(value.criticality(), poi::Criticality::None);
        EXPECT_EQ(warnings(log, "No matching value in Criticality enum for"), c.warnings);
    }
    EXPECT_EQ(fromJsonText<poi::Snapshot>(R"({"criticality": "High"})").criticality(), poi::Criticality::High);

    // Optionals: a missing key leaves the field, null makes it absent.
    veldratest::LogCapture log; // the missing criticality warns
    // Holds a pitch of 12.5 at the start. The first read has no key and leaves it, the second has
    // null and clears it.
    poi::Snapshot kept = snapshot;
    EXPECT_TRUE(kept.fromJson(QJsonDocument::fromJson("{}").object()));
    EXPECT_EQ(kept.cameraPitch(), kelnetqt::Optional<float>(12.5f));
    EXPECT_TRUE(kept.fromJson(QJsonDocument::fromJson(R"({"camera_pitch": null})").object()));
    EXPECT_FALSE(kept.cameraPitch().isPresent());

    // A NaN pitch makes a snapshot unequal even to itself.
    poi::Snapshot nan;
    // Floats are compared by value, and NaN equals nothing, itself included. Code that looks for
    // changes by comparing snapshots would see one each time.
    nan.setCameraPitch(kelnetqt::Optional<float>(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

// The description shows the three states of an optional text, then the tags and the name show the
// limits on the wire.
TEST(PointOfInterestRecords, PointOfInterestFields)
{
    poi::PointOfInterest point;
    // Even a null QString makes the description present, with empty text. On the wire that is flag
    // 01 and a length of two bytes, whereas the shorter texts in these records have a length of
    // one byte.
    point.setDescription(kelnetqt::Optional<kelnetqt::String<4096>>(QString()));
    const QByteArray audit = ent::Audit().toBinary();
    EXPECT_EQ(point.toBinary(), hex("00 00 01 0000 00 00") + audit + hex("00"));
    EXPECT_EQ(jsonOf(point)["description"], QJsonValue(QString()));

    poi::PointOfInterest absent;
    EXPECT_EQ(absent.toBinary(), hex("00 00 00 00 00") + audit + hex("00"));
    EXPECT_FALSE(jsonOf(absent).contains("description"));

    // A number for the description gives a present, empty text; a missing key keeps it.
    poi::PointOfInterest read;
    // The key exists and isn't null, so the optional becomes present; the number isn't a JSON
    // string and gives empty text, with the read still reporting success.
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"description": 5})").object()));
    EXPECT_EQ(read.description(), kelnetqt::Optional<kelnetqt::String<4096>>(QString()));
    read.setDescription(kelnetqt::Optional<kelnetqt::String<4096>>(QString("kept")));
    EXPECT_TRUE(read.fromJson(QJsonObject()));
    EXPECT_EQ(QString(read.description().value()), "kept");
    EXPECT_TRUE(read.fromJson(QJsonDocument::fromJson(R"({"description": null})").object()));
    EXPECT_FALSE(read.description().isPresent());

    // 65 tags travel as 64; the JSON form keeps 65; names are cut at 64 bytes.
    for (int i = 0; i < 65; ++i)
        point.editTags().append(numberedTag(i));
    // The name is cut only in the bytes. The last check below finds all 70 characters still in the
    // point itself.
    point.setName(longText(70));
    const poi::PointOfInterest wire = decoded<poi::PointOfInterest>(point.toBinary());
    EXPECT_EQ(wire.tags().size(), 64);
    EXPECT_EQ(wire.tags().at(63), numberedTag(63));
    EXPECT_EQ(QString(wire.name()), longText(64));
    EXPECT_EQ(jsonOf(point)["tags"].toArray().size(), 65);
    EXPECT_EQ(QString(point.name()), longText(70));
}

// Records of this family exist for version 0 only. Set to version 1, snapshots and commands go out
// with no content, and a received snapshot keeps its defaults.
TEST(PointOfInterestRecords, OtherVersionsCarryNothing)
{
    poi::PointOfInterestFamily family;
    kelnetqt::FamiliesVersion versions;
    versions.setVersion(32, 1);
    family.setVersions(&versions);
    SentMessages sent(family);
    poi::Snapshot snapshot;
    snapshot.setId(QString("s-1"));
    family.sendSnapshot(snapshot);
    family.sendTakeSnapshot(poi::TakeSnapshot(1, poi::Criticality::Low, 2));
    family.sendGetSnapshot(ent::Id(QString("s-1")));
    ASSERT_EQ(sent.messages.size(), 3);
    EXPECT_TRUE(sent.messages[0].content().isEmpty());
    EXPECT_TRUE(sent.messages[1].content().isEmpty());
    // The plain id isn't bound to this family's version and is written in full: length 3, then the
    // text s-1.
    EXPECT_EQ(sent.messages[2].content(), hex("03 73 2D 31"));

    QSignalSpy received(&family, &poi::PointOfInterestFamily::snapshotReceived);
    // At version 0 these bytes would begin with an id of three letters. Here they are ignored, and
    // the signal still fires with a default snapshot.
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(32, 10), hex("03 41 42 43")), kelnetqt::Header());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<poi::Snapshot>(), poi::Snapshot());
}

// Encodes and reads back records with their fields filled, at family 32 and version 0. The last
// one uses a negative time and the largest two-byte counter, which would come back changed if the
// time lost its sign or the counter its width.
TEST(PointOfInterestRecords, FilledRecordsReadBack)
{
    checkFilled(32, 0, filledPointOfInterest());
    checkFilled(32, 0, filledPicture());
    checkFilled(32, 0, filledSnapshot());
    checkFilled(32, 0, poi::TakeSnapshot(-7, poi::Criticality::Critical, 65535));
}
