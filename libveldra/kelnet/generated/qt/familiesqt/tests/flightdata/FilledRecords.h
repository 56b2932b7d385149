/*
 * Builds sample records from fixed literals, so two calls of the same function give equal values
 * and a test can compare a copy that was read back with a fresh one. Small builders feed the
 * larger ones: the audit goes into the tags, both go into the top-level records, and the picture,
 * flight files, time sync and relocalization data each fill a member of a bigger record. Nothing
 * is shared between calls, and each result is returned by value. The ids agree across records, for
 * example the snapshot names point p-1 and flight f-1, which other builders here create.
 */
#pragma once

// Records of the flight-data families with every field away from its
// starting value (every optional present, every list filled), within the
// capacities, so that reading their forms back shows each field's reader.

#include <assetwire/Asset.h>
#include <flightwire/DiscardFlight.h>
#include <flightwire/Flight.h>
#include <flightwire/FlightSettings.h>
#include <flightwire/FlightState.h>
#include <flightwire/Times.h>
#include <inspectionwire/Inspection.h>
#include <mappingwire/MapObject.h>
#include <mappingwire/PointCloudData.h>
#include <mappingwire/RelocalizationState.h>
#include <mappingwire/TrajectoryPointData.h>
#include <poiwire/PointOfInterest.h>
#include <poiwire/Snapshot.h>
#include <poiwire/TakeSnapshot.h>

namespace flightdatatest {

// Wraps a value as a present optional. T is deduced from the argument, so callers must spell the
// exact type: some(qint16(2)) gives an Optional<qint16>, while some(2) would give an
// Optional<int>.
template <typename T>
kelnetqt::Optional<T> some(const T& value)
{
    return kelnetqt::Optional<T>(value);
}

// The two names and the two times differ, so a reader that swaps the creating and the editing side
// is noticed.
inline ent::Audit filledAudit()
{
    return ent::Audit(QString("creator"), 1700000000, QString("editor"), 1700000500);
}

inline kelnetqt::Vector<tag::Tag, 64> filledTags()
{
    // The two tags cover both shapes of an element: the first has its optional text, a six-digit
    // colour and a filled audit, the second has no text, eight digits and a default audit.
    return {tag::Tag(QString("t-1"), QString("zone"), some(kelnetqt::String<255>(QString("B"))), QString("#ff8800"),
                     filledAudit()),
            tag::Tag(QString("t-2"), QString("level"), {}, QString("#00ff0080"), ent::Audit())};
}

inline poi::Picture filledPicture()
{
    // The six limits are all different, so exchanging any two of them changes the record.
    poi::ThermalProperties thermal(true, 0.75f, math::Vector2(3, -4), some(poi::ThermalMinMax(1, 2, 3, 4, 5, 6)),
                                   poi::ColorMap::Viridis);
    poi::PictureProperties properties(id::CameraModel::Xacti, math::Vector2i(4000, 3000), -12.5f, 2.5f, 4.0f,
                                      math::Vector2(0.25f, 0.75f), true, thermal);
    // Both annotation lists are optional, hence a list inside some(). One entry in each is enough
    // to run the element's reader.
    poi::PictureAnnotations annotations(
        some(kelnetqt::Vector<poi::PointAnnotation, 32>({poi::PointAnnotation(QString("crack"), math::Vector2(0.1f, 0.2f))})),
        some(kelnetqt::Vector<poi::LineAnnotation, 32>(
            {poi::LineAnnotation(QString("weld"), math::Line(math::Vector2(0, 0), math::Vector2(1, 0.5f)), true)})));
    // Three paths of the same type stand side by side; their different folders show which one
    // landed where.
    return poi::Picture(some(kelnetqt::String<255>(QString("rgb/1.jpg"))), some(kelnetqt::String<255>(QString("ir/1.tiff"))),
                        some(kelnetqt::String<255>(QString("out/1.png"))), some(properties), some(annotations));
}

inline poi::Snapshot filledSnapshot()
{
    // Four halves make a quaternion of length 1, since 4 * 0.25 = 1.
    const math::Pose pose(math::Vector3(1, 2, 3), math::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    // The second pose is default-constructed but present. It has to come back as a present
    // optional, which a reader that treats default content as absent would miss.
    return poi::Snapshot(QString("s-1"), 123456789, some(kelnetqt::String<4096>(QString("rust on the flange"))),
                         QString("p-1"), QString("f-1"), some(kelnetqt::String<255>(QString("cam/1.jpg"))),
                         poi::Criticality::High, some(pose), some(-30.0f), some(math::Pose()), some(1.25f),
                         some(0.5f), some(0.012f), some(filledPicture()),
                         some(kelnetqt::Vector<kelnetqt::String<255>, 32>({QString("3d/a.png"), QString("3d/b.png")})),
                         filledTags(), some(kelnetqt::String<255>(QString("thumb.png"))), filledAudit(),
                         some(kelnetqt::String<255>(QString("snapshots/s-1"))));
}

inline poi::PointOfInterest filledPointOfInterest()
{
    return poi::PointOfInterest(QString("p-1"), QString("flange"), some(kelnetqt::String<4096>(QString("north side"))),
                                QString("a-1"), filledTags(), filledAudit(), some(kelnetqt::String<255>(QString("pois/p-1"))));
}

inline flt::FlightFiles filledFlightFiles()
{
    // Covers only the optional 255-character texts. The lists, the counts and the 32-character
    // prefix have other types and are wrapped by hand.
    const auto path = [](const char* text) { return some(kelnetqt::String<255>(QString(text))); };
    // Many neighbouring arguments share one type, so the compiler can't catch a wrong order; the
    // distinct file names make it visible. The second count is -1, to show that the sign survives.
    return flt::FlightFiles(some(kelnetqt::Vector<kelnetqt::String<255>, 32>({QString("v1.mp4"), QString("v2.mp4")})),
                            some(qint16(2)), some(kelnetqt::Vector<kelnetqt::String<255>, 255>({QString("i1.jpg")})),
                            some(qint16(-1)), some(kelnetqt::String<32>(QString("DJI_"))), path("main.log"),
                            path("thermal.log"), path("thermal.mp4"), path("thermal.json"), path("av.log"),
                            path("av.dbg"), path("obc.bag"), path("lidar.json"), path("syslogs"), path("nx.csv"),
                            path("ros"), path("calib"), path("thumb.png"),
                            some(kelnetqt::Vector<kelnetqt::String<255>, 64>({QString("extra.txt")})),
                            path("reloc"));
}

inline flt::FlightTimeSync filledTimeSync()
{
    // The third value is passed plain, the others as optionals. The 0 is a present zero, which
    // must stay distinct from an absent value, and -40 checks the sign.
    return flt::FlightTimeSync(some(qint64(10)), some(qint64(20)), 30, some(qint64(0)), some(qint64(-40)),
                               some(qint64(50)));
}

inline flt::Flight filledFlight()
{
    // Built by setters on a default value, so the parts not set here keep their defaults. editMain
    // gives access to the nested part in place.
    id::RobotIdentification robot;
    robot.setModel(id::RobotModel::Tarvo3);
    robot.editMain().setSerialNumber(QString("SN-7"));
    robot.setAuth(some(kelnetqt::String<64>(QString("token"))));
    flt::FlightFlags flags;
    // Sets bits 0, 1, 6 and 15 (0x8000 + 0x40 + 0x03), so both ends of the low 16 bits are used.
    flags.setFlags(0x8043);
    math::Matrix4x4 transform;
    // Fills the elements with 0, 0.25, up to 3.75. All sixteen differ, so a transposed or shifted
    // matrix is noticed, and quarters are exact in a float. The cast comes before the division;
    // dividing the int would give whole numbers only.
    for (int i = 0; i < 16; ++i)
        transform.editV()[i] = float(i) / 4;
    return flt::Flight(QString("f-1"), QString("F-0001"), 12, 34, flt::Phase::Flight, QString("north face"),
                       1700000000, 540000000, flags, some(geo::Position(46.5, 6.625, 400.0f)),
                       some(kelnetqt::String<4096>(QString("windy"))), robot, filledFlightFiles(), filledTimeSync(),
                       some(transform), QString("i-1"), filledTags(), filledAudit(),
                       some(kelnetqt::String<255>(QString("flights/f-1"))));
}

// The caller chooses the number of points and has to keep it within the capacity of the list; 0
// leaves the list empty. The other fields, the total of 150000 included, do not depend on count.
inline map::PointCloudData filledCloud(int count)
{
    map::PointCloudData cloud;
    cloud.setType(map::PointCloudType::Asset);
    cloud.setRelocId(3);
    cloud.setScaleFactor(2);
    cloud.setTotalPoints(150000);
    cloud.setFirstIndex(1500);
    // Using i + 1 keeps the first point's flags from being zero: for i = 0 the product is the
    // constant itself, and clearing the top bit leaves 0x1E3779B97F4A7C15. Later products wrap
    // modulo 2^64, which is well defined for unsigned numbers.
    for (int i = 0; i < count; ++i) {
        map::PointXyzCompressed position;
        // Bit 63 has no JSON member, so it stays clear here.
        position.setFlags((quint64(i + 1) * 0x9E3779B97F4A7C15ull) & ~(quint64(1) << 63));
        // The second value is the index cut to 8 bits, so it repeats from point 256 on, which gets
        // 0 again.
        cloud.editPoints().append(map::PointData(position, quint8(i)));
    }
    return cloud;
}

inline map::MapObject filledMapObject()
{
    // Sets only the first and the last of the sixteen elements; the rest stay as the default
    // constructor leaves them.
    math::Matrix4x4 transform;
    transform.editV()[0] = 1;
    transform.editV()[15] = 1;
    // One cloud has an octree, with a negative number in it, and the other has none, so both forms
    // occur in one list. The map refers to flight f-1 through an id and a type.
    return map::MapObject(
        QString("m-1"), QString("f-1"), ent::Type::Flight, QString("maps/m-1"), map::MapSource::Cartiva, some(transform),
        {map::PointCloud(QString("c-1"), QString("cloud.las"), some(map::Octree(QString("cloud.oct"), -2))),
         map::PointCloud(QString("c-2"), QString("cloud2.las"), {})},
        {map::Trajectory(QString("t-1"), QString("traj.csv"))}, some(kelnetqt::String<255>(QString("thumb.png"))),
        filledAudit(), some(kelnetqt::String<255>(QString("maps/m-1"))));
}

inline map::RelocalizationData filledRelocalization()
{
    // Two entries with different coordinates and names, so that a changed order in the list shows.
    return map::RelocalizationData({map::RelocalizationPosition(math::Vector3(1, 2, 3), QString("chunk-1.pcd")),
                                    map::RelocalizationPosition(math::Vector3(-1, 0, 2.5f), QString("chunk-2.pcd"))});
}

inline insp::Inspection filledInspection()
{
    // The files are an optional whose own members are optionals too, so presence is exercised on
    // two levels.
    return insp::Inspection(QString("i-1"), QString("boiler"), some(kelnetqt::String<4096>(QString("yearly"))),
                            QString("a-1"),
                            some(insp::InspectionFiles(some(kelnetqt::String<255>(QString("report.pdf"))),
                                                       some(kelnetqt::String<255>(QString("thumb.png"))))),
                            filledTags(), filledAudit(), some(kelnetqt::String<255>(QString("inspections/i-1"))));
}

inline ast::Asset filledAsset()
{
    // Its id a-1 is the one the point of interest and the inspection refer to. The relocalization
    // data is optional here, so it is wrapped, unlike the tags and the audit.
    return ast::Asset(QString("a-1"), QString("tank 4"), some(kelnetqt::String<4096>(QString("east yard"))),
                      QString("o-1"), some(ast::AssetFiles(some(kelnetqt::String<255>(QString("thumb.png"))))),
                      some(filledRelocalization()), filledTags(), filledAudit(),
                      some(kelnetqt::String<255>(QString("assets/a-1"))));
}

} // namespace flightdatatest
