// The definition text of every base family, read back as JSON and compared
// with the family's content: identity, top-level keys, enums, bitfields,
// records field by field, messages and every comment.

#include "DefinitionChecks.h"

#include <entitywire/EntitiesFamily.h>
#include <geowire/GeoFamily.h>
#include <identitywire/IdentificationFamily.h>
#include <mathwire/MathFamily.h>
#include <protocolwire/ProtocolFamily.h>
#include <qualwire/QualifiedFamily.h>
#include <stylewire/StyleFamily.h>
#include <tagwire/TagsFamily.h>

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

// The closing field text shared by the eleven records of the Qualified row below. It is what
// describeField builds for a field named "status" of type "bitfield": the name and a colon, the
// type, then the reference "(Qualified.Status)" from the field's "family" and "bitfield" members.
// No "=" part follows, so the check fails if the definition starts to give this field a default.
// The space that parts it from the field before it stands at the end of each record's own literal,
// because describeList joins fields with one space. Being a QString, it also lets "literal" +
// qualifiedStatus compile, which two plain literals would not.
const QString qualifiedStatus = "status:bitfield(Qualified.Status)";

// Builds the expected table, one DefinitionRow per family. A row is filled by position: factory,
// top-level keys, id, name, prefix, version, comment, enums, bitfields, structs, messages,
// comments and, last, the optional extra members. A family without enums or bitfields therefore
// still needs its empty braces, or the lists after them would land in the wrong member.
// family<F>() only stores a function that makes the family, so building the table constructs no
// family object; checkDefinition does that when it reaches the row. Enums, bitfields, structs and
// messages stand in definition order, as they are compared as ordered lists.
std::vector<DefinitionRow> rows()
{
    // Long entries are split into adjacent literals that the compiler joins, so a piece that goes
    // on needs its trailing space and no comma; a comma would start a new list entry. An example
    // of the notation: "auth:string[64]?" is an optional string of capacity 64, and
    // "ids:vector<string[36]>[512]" a list of up to 512 strings of up to 36. "offset:uint32"
    // without "=0" means that the field carries no default member, which differs from a default of
    // 0. The keys are in ascending order because QJsonObject::keys() returns them so. Comments are
    // looked up by place, so their order here is free.
    return {
        {family<id::IdentificationFamily>(),
         {"comment", "enums", "id", "messages", "name", "prefix", "structs", "version"},
         2, "Identification", "id", 2, "Identification of the robot and its components.",
         {"Component: Unknown Robot Avionics OnBoardComputer Helmdeck Lumeris Vistrel Esc Battery Camera ThermalCamera "
          "VisualInertialOdometry Lidar Radiation UltrasonicThickness Motor ModemAir ModemGround Payload LightingPanel "
          "Ssd RemoteId",
          "MotorSubComponent: FrontLeft FrontRight RearRight RearLeft",
          "VioSubComponent: Up Center Down Module ModuleBootloader",
          "ObcSubComponent: Unknown VioCommunication AvionicsCommunication Logger GcsTransmission",
          "LightingPanelSubComponent: SideLeft FrontLeft FrontRight SideRight",
          "RobotModel: Unknown Tarvo1 Tarvo2 Tarvo3",
          "CameraModel: Unknown Xacti",
          "RadioCertification: CE FCC IN84",
          "UltrasonicThicknessSubComponent: NoProbe UnknownProbe CleaningHead UtmProbe2Mhz UtmProbe5Mhz UtmProbe7_5Mhz"},
         {},
         {"Device: component:enum(Identification.Component)=Unknown subComponent:uint8=0",
          "DeviceInfo: identifier:struct(Identification.Device) model:string[32] firmwareVersion:string[32] "
          "serialNumber:string[32] hardwareRevision:string[16]",
          "GetDeviceInfo: identifier:struct(Identification.Device)",
          "SetSerialNumber: identifier:struct(Identification.Device) serialNumber:string[32]",
          "Robot: model:enum(Identification.RobotModel)=Unknown robot:struct(Identification.DeviceInfo) "
          "devices:vector<struct(Identification.Device)>[32] nickName:string[32] color:uint32=0",
          "RobotIdentification: model:enum(Identification.RobotModel)=Unknown main:struct(Identification.DeviceInfo) "
          "components:vector<struct(Identification.DeviceInfo)>[32] auth:string[64]? nickName:string[32] "
          "color:uint32=0",
          "RadioCertificationInfo: certification:enum(Identification.RadioCertification)"},
         {"1 DeviceInfo Identification.DeviceInfo", "2 GetDeviceInfo Identification.GetDeviceInfo", "3 GetRobot",
          "4 Robot Identification.Robot", "5 SetSerialNumber Identification.SetSerialNumber",
          "6 SetRadioCertification Identification.RadioCertificationInfo",
          "7 RadioCertification Identification.RadioCertificationInfo", "8 GetRadioCertification"},
         {{"enum Component.Esc", "Subcomponent is using MotorSubComponent enum"},
          {"enum Component.VisualInertialOdometry", "Subcomponent is using VioSubComponent enum"},
          {"enum Component.Motor", "Subcomponent is using MotorSubComponent enum"},
          {"enum Component.LightingPanel", "Subcomponent is using LightingPanelSubComponent enum"},
          {"struct Device.subComponent", "This value is mapped to specific enums"},
          {"struct RobotIdentification",
           "This struct holds all the data to identify the robot, listing both its hardware and software components."},
          {"struct RobotIdentification.auth", "Authentication string for the serial number."}}},

        {family<qual::QualifiedFamily>(),
         {"bitfields", "comment", "constants", "id", "name", "prefix", "structs", "version"},
         19, "Qualified", "qual", 0, "Data with status flags associated.",
         {},
         {"Status: TimedOut Corrupted Invalid OutOfBound Flat Noisy Inconsistent Degraded"},
         {"FloatValue: value:float=0 " + qualifiedStatus,
          "DoubleValue: value:double=0 " + qualifiedStatus,
          "Uint8Value: value:uint8=0 " + qualifiedStatus,
          "Uint32Value: value:uint32=0 " + qualifiedStatus,
          "Uint16Value: value:uint16=0 " + qualifiedStatus,
          "Int16Value: value:int16=0 " + qualifiedStatus,
          "Vector3d: x:double=0 y:double=0 z:double=0 " + qualifiedStatus,
          "Vector3: x:float=0 y:float=0 z:float=0 " + qualifiedStatus,
          "Orientation: roll:float=0 pitch:float=0 yaw:float=0 " + qualifiedStatus,
          "Quaternion: w:float=1 x:float=0 y:float=0 z:float=0 " + qualifiedStatus,
          "GeoPosition: latitude:double=0 longitude:double=0 altitude:float=0 " + qualifiedStatus},
         {},
         {{"struct GeoPosition.latitude", "The latitude in the WGS-84 system, in degrees [-90, +90]"},
          {"struct GeoPosition.longitude", "The longitude in the WGS-84 system, in degrees [-180, +180]"},
          {"struct GeoPosition.altitude", "The altitude above the WGS-84 ellipsoid, in [m]"}},
         QJsonObject{{"constants", QJsonArray{QJsonObject{{"name", "Valid"}, {"type", "uint8"}, {"value", 0}}}}}},

        {family<math::MathFamily>(),
         {"comment", "id", "name", "prefix", "structs", "version"},
         33, "Math", "math", 0, "Mathematical data structures.",
         {},
         {},
         {"Vector2: x:float=0 y:float=0",
          "Vector2d: x:double=0 y:double=0",
          "Vector2i: x:int32=0 y:int32=0",
          "Line: p1:struct(Math.Vector2) p2:struct(Math.Vector2)",
          "Vector3: x:float=0 y:float=0 z:float=0",
          "Vector3d: x:double=0 y:double=0 z:double=0",
          "Orientation: roll:float=0 pitch:float=0 yaw:float=0",
          "Quaternion: w:float=1 x:float=0 y:float=0 z:float=0",
          "Matrix4x4: v:array<float>[16]",
          "Pose: position:struct(Math.Vector3) orientation:struct(Math.Quaternion)"},
         {},
         {}},

        {family<ent::EntitiesFamily>(),
         {"comment", "dependencies", "enums", "id", "messages", "name", "prefix", "structs", "version"},
         28, "Entities", "ent", 0, "Data related to the entities globally.",
         {"Type: Unknown Organization Asset Inspection Flight PointOfInterest Snapshot Map"},
         {},
         {"Id: id:string[36]",
          "GetIdList: offset:uint32 limit:uint32 parent:struct(Entities.Id)?",
          "IdList: total:uint32 offset:uint32 ids:vector<string[36]>[512] parent:struct(Entities.Id)?",
          "Audit: createdBy:string[64] createdDate:int64 lastUpdatedBy:string[64] lastUpdatedDate:int64"},
         {"1 DeleteAll"},
         {{"struct Id.id", "UUID v4, in the form 123e4567-e89b-12d3-a456-426614174000"},
          {"struct GetIdList", "Get the list of IDs."},
          {"struct GetIdList.offset", "The offset in the list where to start in the corresponding response."},
          {"struct GetIdList.limit", "The maximum number of IDs to return."},
          {"struct GetIdList.parent", "The parent entity (optional), to restrict a list to children of a given "
                                      "entity. The type of parent depends on the context."},
          {"struct IdList", "A list of IDs."},
          {"struct IdList.total", "The total number of IDs."},
          {"struct IdList.offset", "The offset in the IDs list, where this response starts."},
          {"struct IdList.parent", "The parent entity, if the list is restricted to children of a given entity. "
                                   "The type of parent depends on the context."},
          {"struct Audit.createdBy", "Who created the entity."},
          {"struct Audit.createdDate", "Datetime of the creation, in [s] since epoch (1970-01-01 00:00:00), in UTC."},
          {"struct Audit.lastUpdatedBy", "Who modified the entity at last."},
          {"struct Audit.lastUpdatedDate",
           "Datetime of the last modification, in [s] since epoch (1970-01-01 00:00:00), in UTC."}},
         QJsonObject{{"dependencies", QJsonArray()}}},

        {family<tag::TagsFamily>(),
         {"comment", "dependencies", "id", "messages", "name", "prefix", "structs", "version"},
         35, "Tags", "tag", 0, "Data related to the tags on entities.",
         {},
         {},
         {"Tag: id:string[36] key:string[64] value:string[255]? color:string[9] audit:struct(Entities.Audit)"},
         {},
         {{"struct Tag.id", "Unique ID of the Tag."}, {"struct Tag.color", "Format is #RRGGBB or #RRGGBBAA"}},
         QJsonObject{{"dependencies", QJsonArray{"Entities.json"}}, {"messages", QJsonArray()}}},

        {family<geo::GeoFamily>(),
         {"comment", "id", "name", "prefix", "structs", "version"},
         34, "Geo", "geo", 0, "Geographical data structures.",
         {},
         {},
         {"Position: latitude:double=0 longitude:double=0 altitude:float=0"},
         {},
         {{"struct Position.latitude", "The latitude in the WGS-84 system, in degrees [-90, +90]"},
          {"struct Position.longitude", "The longitude in the WGS-84 system, in degrees [-180, +180]"},
          {"struct Position.altitude", "The altitude above the WGS-84 ellipsoid, in [m]"}}},

        {family<sty::StyleFamily>(),
         {"comment", "id", "name", "prefix", "structs", "version"},
         37, "Style", "sty", 0, "Styling data.",
         {},
         {},
         {"Palette: primary:string[9] secondary:string[9] tertiary:string[9] neutral:string[9] "
          "neutralVariant:string[9]"},
         {},
         {{"struct Palette.primary", "Primary color."},
          {"struct Palette.secondary", "Secondary color."},
          {"struct Palette.tertiary", "Tertiary color."},
          {"struct Palette.neutral", "Neutral color."},
          {"struct Palette.neutralVariant", "Neutral variant color."}}},

        {family<ptc::ProtocolFamily>(),
         {"bitfields", "comment", "id", "messages", "name", "prefix", "structs", "version"},
         250, "Protocol", "ptc", 2,
         "Data related to the protocol. This family requires a full backward compatibility to ensure a safe "
         "functioning of the system.",
         {},
         {"CompatibilityFlags: VersionDiffers HashDiffers Unused"},
         {"FamilyVersion: family:uint8 version:uint16 hash:uint16",
          "FamiliesVersions: endPoint:uint8 families:vector<struct(Protocol.FamilyVersion)>[64]",
          "FamilyCompatibility: family:uint8 flags:bitfield(Protocol.CompatibilityFlags)",
          "FamiliesCompatibility: endPoint:uint8 partner:uint8 "
          "families:vector<struct(Protocol.FamilyCompatibility)>[64]"},
         {"1 GetFamiliesVersions", "2 FamiliesVersions Protocol.FamiliesVersions",
          "3 FamiliesCompatibility Protocol.FamiliesCompatibility"},
         {{"bitfield CompatibilityFlags", "The flags telling whether a family is compatible or not."},
          {"bitfield CompatibilityFlags.VersionDiffers", "If the version of a family differs."},
          {"bitfield CompatibilityFlags.HashDiffers", "If the hash of a family differs."},
          {"bitfield CompatibilityFlags.Unused", "If a family is unused on one side of the link."},
          {"struct FamilyVersion", "The version data for a family."},
          {"struct FamiliesVersions", "The versions data for a list of families."},
          {"struct FamilyCompatibility", "The compatibility flags for a family."},
          {"struct FamiliesCompatibility", "The compatibility flags for a list of families."},
          {"message FamiliesVersions", "The message containing the versions data for a list of families."},
          {"message FamiliesCompatibility", "The message containing the compatibility flags for a list of families."}}},
    };
}

} // namespace

// One test covers all the rows, with the family's name in the trace of each failure. The match is
// exact in both directions: an added top-level key, field, message or comment fails just as a
// removed one does, so a changed definition needs its row changed too. Members such as "constants"
// and "dependencies" have no list of their own and are compared through the extra object. Tags
// shows why an empty array is listed there: describing its messages gives an empty list whether
// "messages" is [] or absent, and only the keys and the extra object tell the two apart.
TEST(BaseFamilyDefinitions, TextHoldsTheFamilyContent)
{
    // The vector returned by rows() lives until the loop ends, so the references into it stay
    // valid. checkDefinition makes a new family object for its row, which leaves the rows
    // independent of each other and of their order; a further family needs only a further row. A
    // fatal assertion inside checkDefinition, such as text that does not parse, returns from that
    // function alone: the remaining comparisons of that row are skipped, and the loop goes on with
    // the next family, so one run reports on the whole table.
    for (const DefinitionRow& row : rows())
        checkDefinition(row);
}
