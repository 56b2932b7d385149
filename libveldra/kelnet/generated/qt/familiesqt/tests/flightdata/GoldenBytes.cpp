// Prints the binary forms of a fixed set of flight-data records, one per line
// as "<case> <hex>", for golden_bytes.py to compare with bytes it packs itself.

#include <assetwire/Asset.h>
#include <flightwire/Flight.h>
#include <flightwire/FlightFiles.h>
#include <flightwire/FlightFlags.h>
#include <flightwire/FlightIdentification.h>
#include <flightwire/FlightTimeSync.h>
#include <flightwire/SetFlightIdentification.h>
#include <inspectionwire/Inspection.h>
#include <mappingwire/MapObject.h>
#include <mappingwire/PointCloudData.h>
#include <mappingwire/RelocalizationState.h>
#include <mappingwire/TrajectoryPointData.h>
#include <poiwire/Picture.h>
#include <poiwire/PictureProperties.h>
#include <poiwire/PointOfInterest.h>
#include <poiwire/Snapshot.h>
#include <poiwire/TakeSnapshot.h>
#include <poiwire/ThermalProperties.h>

#include <kelbaseqt/SerializationVersion.h>

#include <QList>
#include <QPair>
#include <QTextStream>

#include <cstdio>

namespace {

// Reports a chosen version for one family and hands back the caller's default for the others. With
// OneVersion(8, 1) the flight records drop what version 1 lacks, while records of other families
// keep their current form.
class OneVersion : public kelnetqt::SerializationVersion
{
public:
    OneVersion(int family, int version)
        : m_family(family)
        , m_version(version)
    {
    }
    int version(int family, int defaultVersion) const override
    {
        return family == m_family ? m_version : defaultVersion;
    }

private:
    int m_family;
    int m_version;
};

// Takes each axis as a sign and a magnitude, since the compressed point stores the two apart.
// Nothing is scaled here: the caller passes magnitudes that already fit the scale factor of the
// case.
map::PointXyzCompressed word(bool xNeg, quint32 x, bool yNeg, quint32 y, bool zNeg, quint32 z)
{
    map::PointXyzCompressed position;
    position.setXNeg(xNeg);
    position.setX(x);
    position.setYNeg(yNeg);
    position.setY(y);
    position.setZNeg(zNeg);
    position.setZ(z);
    return position;
}

// A text of n ASCII letters, "abc...zab...", longer than the capacity it fills.
QString letters(int n)
{
    // The alphabet starts over after 26 letters, so letters(40) ends in "n". Texts of different
    // lengths share their beginning, so what is left after a cut depends on the capacity alone.
    QString text;
    for (int i = 0; i < n; ++i)
        text.append(QLatin1Char(char('a' + i % 26)));
    return text;
}

// The type of the optional follows the type of the argument: some(qint64(1)) gives an
// Optional<qint64>, while some(1) would give an Optional<int>. That is why callers convert
// literals first.
template <typename T>
kelnetqt::Optional<T> some(const T& value)
{
    return kelnetqt::Optional<T>(value);
}

// Serves the fields of type String<255>. Lengths of 300 and more are cut on the wire, so
// somePath(300) and somePath(313) give the same 255 letters, while somePath(1) stays whole.
kelnetqt::Optional<kelnetqt::String<255>> somePath(int n)
{
    return some(kelnetqt::String<255>(letters(n)));
}

// Every string of these records holds more than its capacity, so that the
// cuts show each field's maximum and the width of its size.
QList<QPair<const char*, QByteArray>> longCases()
{
    // The labels are string literals, so the plain pointers stay valid after the list is returned.
    QList<QPair<const char*, QByteArray>> all;
    // Used for the four descriptions and the snapshot's comment. At a capacity of 4096 the size no
    // longer fits one byte, so these fields show a wider size than the String<255> ones.
    const kelnetqt::Optional<kelnetqt::String<4096>> description = some(kelnetqt::String<4096>(letters(5000)));

    // The third argument is the plain video offset; the other five are optional and travel behind
    // a flag. 0x0102030405060708 has eight different bytes and so shows the byte order, and the
    // negative values show how the sign fills eight bytes.
    flt::FlightTimeSync sync(some(qint64(1)), some(qint64(-2)), 3, some(qint64(0x0102030405060708)), some(qint64(-9)),
                             some(qint64(10)));
    all.append({"flight_time_sync_full", sync.toBinary()});
    // All twenty optionals get a value, so each flag is 01 and is followed by its field. The
    // counts are plain numbers and are not derived from the lists: 0x1234 stands beside a single
    // image.
    flt::FlightFiles files;
    files.setRgbVideos(some(kelnetqt::Vector<kelnetqt::String<255>, 32>({letters(300), QString("v")})));
    files.setRgbVideoCount(some(qint16(2)));
    files.setImages(some(kelnetqt::Vector<kelnetqt::String<255>, 255>({QString("i")})));
    files.setImageCount(some(qint16(0x1234)));
    files.setCameraPrefix(some(kelnetqt::String<32>(letters(40))));
    files.setFlightLog(somePath(300));
    files.setThermalLog(somePath(301));
    files.setThermalVideo(somePath(302));
    files.setThermalVideoMeta(somePath(303));
    files.setAvLog(somePath(304));
    files.setAvLogDebug(somePath(305));
    files.setObcBag(somePath(306));
    files.setLidarMetadata(somePath(307));
    files.setSyslogs(somePath(308));
    files.setNxstats(somePath(309));
    files.setRosLogs(somePath(310));
    files.setCalibFiles(somePath(311));
    files.setThumbnail(somePath(312));
    files.setOtherFiles(some(kelnetqt::Vector<kelnetqt::String<255>, 64>({QString("o1"), QString("o2")})));
    files.setRelocDebug(somePath(313));
    all.append({"flight_files_full", files.toBinary()});
    // The flight number is one byte in this record and the next. 200 and 201 need its top bit, so
    // a packer that took the byte as signed could not hold them.
    all.append({"flight_identification_long",
                flt::FlightIdentification(letters(40), 1, letters(50), letters(46), letters(60), 200).toBinary()});
    all.append({"set_flight_identification_long",
                flt::SetFlightIdentification(letters(50), letters(46), letters(60), 201).toBinary()});

    tag::Tag tag;
    tag.setId(QString("t"));
    tag.setKey(QString("k"));
    tag.setValue(some(kelnetqt::String<255>(QString("v"))));
    tag.setColor(QString("#fff"));
    tag.editAudit().setCreatedBy(QString("me"));
    tag.editAudit().setCreatedDate(5);
    flt::Flight flight;
    flight.setId(letters(40));
    flight.setIdentifier(letters(50));
    flight.setName(letters(70));
    flight.setDescription(description);
    math::Matrix4x4 matrix;
    // Cell i gets the value i, so the order of the sixteen cells can be read from the bytes. A
    // symmetric matrix such as the identity would look the same with rows and columns swapped.
    for (int i = 0; i < 16; ++i)
        matrix.editV()[i] = float(i);
    flight.setTransform(some(matrix));
    flight.setInspectionId(letters(41));
    flight.editTags().append(tag);
    flight.setPath(somePath(300));
    all.append({"flight_long", flight.toBinary()});

    all.append({"point_of_interest_long",
                poi::PointOfInterest(letters(40), letters(70), description, letters(41), {}, ent::Audit(),
                                     somePath(300))
                    .toBinary()});

    poi::PictureAnnotations annotations;
    annotations.setPoints(some(kelnetqt::Vector<poi::PointAnnotation, 32>(
        {poi::PointAnnotation(letters(70), math::Vector2(0.5f, 0.25f))})));
    annotations.setLines(some(kelnetqt::Vector<poi::LineAnnotation, 32>(
        {poi::LineAnnotation(QString("l"), math::Line(math::Vector2(0, 0), math::Vector2(1, 1)), true)})));
    poi::Picture picture(somePath(300), somePath(1), {}, some(poi::PictureProperties()), some(annotations));
    poi::Snapshot snapshot;
    snapshot.setId(letters(40));
    snapshot.setTime(7);
    snapshot.setComment(description);
    snapshot.setPoiId(letters(41));
    snapshot.setFlightId(letters(42));
    snapshot.setCameraImage(somePath(300));
    snapshot.setCriticality(poi::Criticality::Low);
    // The float values from here to the thickness are sums of powers of two, such as -1.5 and
    // 0.125. They have exact binary forms, so a packer in another language arrives at the same
    // bits without rounding.
    snapshot.setCameraPose(some(math::Pose(math::Vector3(1, 2, 3), math::Quaternion())));
    snapshot.setCameraPitch(some(-1.5f));
    snapshot.setWallDistance(some(2.5f));
    snapshot.setRadiationDoseRate(some(0.25f));
    snapshot.setThickness(some(0.125f));
    snapshot.setPicture(some(picture));
    snapshot.setContext3d(some(kelnetqt::Vector<kelnetqt::String<255>, 32>({letters(300)})));
    snapshot.setThumbnail(somePath(301));
    all.append({"snapshot_long", snapshot.toBinary()});

    map::MapObject object;
    object.setId(letters(40));
    object.setParentId(letters(41));
    object.setParentType(ent::Type::Flight);
    object.setFolderPath(letters(300));
    object.setSource(map::MapSource::Ondrix);
    // One entry in each list is enough to show the count followed by a nested record. The -3 puts
    // a negative number inside an optional that is itself inside a list entry.
    object.editPointClouds().append(map::PointCloud(letters(42), letters(301), some(map::Octree(letters(302), -3))));
    object.editTrajectories().append(map::Trajectory(letters(43), letters(303)));
    object.setThumbnail(somePath(304));
    object.setPath(somePath(305));
    all.append({"map_object_long", object.toBinary()});
    map::RelocalizationData relocalization;
    relocalization.editPositions().append(map::RelocalizationPosition(math::Vector3(1, 2, 3), letters(300)));
    all.append({"relocalization_long", relocalization.toBinary()});

    all.append({"inspection_long",
                insp::Inspection(letters(40), letters(70), description, letters(41),
                                 some(insp::InspectionFiles(somePath(300), somePath(301))), {}, ent::Audit(),
                                 somePath(302))
                    .toBinary()});
    all.append({"asset_long", ast::Asset(letters(40), letters(70), description, letters(41),
                                         some(ast::AssetFiles(somePath(300))), {}, {}, ent::Audit(), somePath(301))
                                  .toBinary()});
    return all;
}

// The 151 points of the chunk case: point i has the magnitudes i, 2i and 3i,
// the signs of i's three low bits and the intensity i mod 256.
map::PointCloudData chunk()
{
    map::PointCloudData cloud;
    cloud.setType(map::PointCloudType::RelocalizationChunk);
    cloud.setRelocId(7);
    cloud.setScaleFactor(2);
    cloud.setTotalPoints(1000000);
    cloud.setFirstIndex(4500);
    // For the last point, i = 150 ends in the bits 110, so x is positive and y and z are negative:
    // 150, -300 and -450, with intensity 150. The results of i & 2 and i & 4 are 2 or 4 when set
    // and become true on the way into the bool parameters of word().
    for (int i = 0; i < 151; ++i)
        cloud.editPoints().append(map::PointData(
            word(i & 1, quint32(i), i & 2, quint32(2 * i), i & 4, quint32(3 * i)), quint8(i % 256)));
    return cloud;
}

QList<QPair<const char*, QByteArray>> cases()
{
    // The order of the append() calls is the order of the printed lines, and each label names its
    // case for the comparison.
    QList<QPair<const char*, QByteArray>> all;

    all.append({"take_snapshot", poi::TakeSnapshot(1, poi::Criticality::High, 0x0102).toBinary()});
    all.append({"picture_properties_default", poi::PictureProperties().toBinary()});
    poi::ThermalProperties thermal;
    // Marks the optional as present without giving it a value, so its flag is 01 and the defaults
    // of the inner record follow. The inspection and asset cases near the end use the same step.
    thermal.editMinMax().setPresent(true);
    all.append({"thermal_with_min_max", thermal.toBinary()});
    all.append({"picture_default", poi::Picture().toBinary()});
    all.append({"snapshot_default", poi::Snapshot().toBinary()});
    poi::Snapshot snapshot;
    snapshot.setId(QString("s-1"));
    snapshot.setTime(-5);
    snapshot.setCriticality(poi::Criticality::Critical);
    snapshot.setCameraPitch(kelnetqt::Optional<float>(-12.5f));
    snapshot.setContext3d(kelnetqt::Optional<kelnetqt::Vector<kelnetqt::String<255>, 32>>({QString("a.png"), QString("b.png")}));
    snapshot.setPath(kelnetqt::Optional<kelnetqt::String<255>>(QString("snapshots/s-1")));
    all.append({"snapshot_sample", snapshot.toBinary()});

    flt::FlightFlags flags;
    // Bits 0 and 6 are set, which gives the bytes 41 00. The same flags go into the sample flight
    // below, so the two bytes appear once alone and once inside a larger record.
    flags.setFlags(0x41);
    all.append({"flight_flags_41", flags.toBinary()});
    // 513 is 0x0201, so its two bytes differ and show their order. The version 1 line leaves out
    // "tank" and its size byte and is therefore five bytes shorter than the version 2 line.
    const flt::FlightIdentification identification(QString("uuid"), 513, QString("tank"), QString("yearly"),
                                                   QString("north"), 9);
    const OneVersion flightOne(8, 1);
    all.append({"flight_identification_v2", identification.toBinary()});
    all.append({"flight_identification_v1", identification.toBinary(&flightOne)});
    all.append({"flight_files_default", flt::FlightFiles().toBinary()});
    flt::FlightFiles files;
    files.setRgbVideoCount(kelnetqt::Optional<qint16>(-1));
    all.append({"flight_files_video_count", files.toBinary()});
    all.append({"flight_time_sync_default", flt::FlightTimeSync().toBinary()});
    flt::Flight flight;
    flight.setId(QString("f-1"));
    flight.setSessionCount(5);
    flight.setFlightCount(-2);
    flight.setPhase(flt::Phase::HandHeld);
    flight.setName(QString("n"));
    flight.setDatetimeUtc(1700000000);
    flight.setDuration(5000000);
    flight.setFlags(flags);
    // 46.5, 6.625 and 400 are exact in binary, so the expected bytes need no rounding.
    flight.setLocation(kelnetqt::Optional<geo::Position>(geo::Position(46.5, 6.625, 400.0f)));
    flight.editTimeSync().setVideoOffset(-7);
    flight.setInspectionId(QString("i"));
    flight.setPath(kelnetqt::Optional<kelnetqt::String<255>>(QString("p")));
    all.append({"flight_sample", flight.toBinary()});

    // Both lines describe one point at different scales. Scale factor 2 divides the magnitudes by
    // 4, so 1000 and 2500 become 250 and 625, while the signs stay as they are.
    all.append({"point_1000_m2500_0_scale0", word(false, 1000, true, 2500, false, 0).toBinary()});
    all.append({"point_1000_m2500_0_scale2", word(false, 250, true, 625, false, 0).toBinary()});
    // The top bit is set before x, so the output shows whether setX() leaves a bit outside its own
    // field alone. The number passed, 2^20 + 5 = 1048581, also has a bit set far above its low
    // digits.
    map::PointXyzCompressed high;
    high.setFlags(quint64(1) << 63);
    high.setX((1u << 20) + 5);
    all.append({"point_bit63_set_x", high.toBinary()});
    all.append({"point_cloud_151", chunk().toBinary()});
    all.append({"map_object_default", map::MapObject().toBinary()});
    all.append({"trajectory_point",
                map::TrajectoryPointData(math::Vector3(1.5f, -2.0f, 3.25f), math::Quaternion(0.5f, 0.5f, -0.5f, 0.5f))
                    .toBinary()});
    all.append({"relocalization_ready", map::RelocalizationState(map::RelocalizationStatus::Ready).toBinary()});

    insp::Inspection inspection;
    inspection.editFiles().setPresent(true);
    all.append({"inspection_files_present", inspection.toBinary()});
    ast::Asset asset;
    asset.editFiles().setPresent(true);
    all.append({"asset_files_present", asset.toBinary()});
    ast::Asset relocated;
    // The optional must be present for its flag to be written as 01; editValue() then reaches the
    // record inside it to add a position.
    relocated.editRelocalization().setPresent(true);
    relocated.editRelocalization().editValue().editPositions().append(
        map::RelocalizationPosition(math::Vector3(1, 2, 3), QString("c")));
    all.append({"asset_relocalization", relocated.toBinary()});
    // Only family 36, the mapping family, is put at version 1. The asset itself is still written
    // at its default version, so it keeps its own fields while the relocalization shrinks to its
    // presence byte.
    const OneVersion mappingOne(36, 1);
    all.append({"asset_relocalization_mapping_v1", relocated.toBinary(&mappingOne)});
    // Appended last, so the full-length cases follow the short ones in the output.
    all.append(longCases());
    return all;
}

} // namespace

int main()
{
    // The stream buffers its text and writes out the rest when it is destroyed at the end of
    // main().
    QTextStream out(stdout);
    // The labels contain no spaces, so the first space on a line separates label and bytes.
    // toHex() gives lower-case digits without separators.
    for (const auto& c : cases())
        out << c.first << ' ' << c.second.toHex() << '\n';
    return 0;
}
