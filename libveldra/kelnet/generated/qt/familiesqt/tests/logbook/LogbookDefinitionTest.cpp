// The logbook family's definition text read back: top-level members, the
// enum and bitfield, the messages and all 39 records with their fields.

#include "DefinitionChecks.h"

#include <logbookwire/LogbookFamily.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

// "name:type(Family.Ref)<element>[maxSize]?@versionMin" of one field.
QString fieldText(const QJsonObject& field)
{
    // The element of a vector is described by a nested field object without a name, so the "name:"
    // part is added only where there is one. The parts below are appended in a fixed order that
    // must match the table character for character, so a change of order or punctuation here means
    // rewriting the table.
    QString text = field.contains("name") ? field.value("name").toString() + ":" : QString();
    text += field.value("type").toString();
    // A reference is stored under a member called after its kind, with the owning family beside
    // it. Type "enum", family "Camera" and enum "ResolutionMode" give enum(Camera.ResolutionMode).
    // A plain type such as float has none of the three members and gets no parentheses.
    for (const char* kind : {"enum", "bitfield", "struct"})
        if (field.contains(kind))
            text += QString("(%1.%2)").arg(field.value("family").toString(), field.value(kind).toString());
    // The element goes through the same function, so it brings its own suffixes inside the angle
    // brackets. For liveMaps the call returns string[255], and the outer field then adds its own
    // bound to make vector<string[255]>[32].
    if (field.contains("field"))
        text += "<" + fieldText(field.value("field").toObject()) + ">";
    // Comes after the element so that the bound of a vector stands outside the brackets and that
    // of its strings inside. For a string the number bounds the text, for a vector the entries.
    if (field.contains("maxSize"))
        text += QString("[%1]").arg(field.value("maxSize").toInt());
    // A missing member reads as false, so a field that leaves out "optional" and one that sets it
    // to false give the same text.
    if (field.value("optional").toBool())
        text += "?";
    // Presence is tested rather than the value, so a field without a minimum version gets no "@0".
    // Put together, minCellVoltage reads minCellVoltage:vector<float>[12]?@9, meaning at most 12
    // floats, optional, from version 9.
    if (field.contains("versionMin"))
        text += QString("@%1").arg(field.value("versionMin").toInt());
    return text;
}

// Every record with its fields, in definition order.
const QList<QPair<QString, QString>> records = {
    {"StatisticsDistribution", "min:float max:float mean:float variance:float"},
    {"BatteryStatistics", "startPercent:int8 endPercent:int8 fullChargeCapacity:int16 designCapacity:int16 cyclesCount:int16 maxPower:float minTemperature:float? maxTemperature:float cellsDiffMax:float averageCurrent:float?@9 averagePower:float?@9 maxCurrent:float?@9 minCellVoltage:vector<float>[12]?@9"},
    {"CollisionsStatistics", "collisionsCount10g:int16? collisionsCount50g:int16? collisionsCount100g:int16? collisionsCount200g:int16? upsideDownCount:int16? maxAccel:float?"},
    {"LinkStatistics", "bytesReceivedRateAverage:float bytesSentRateAverage:float packetsCorruptedRatio:float packetsReceivedRatio:float peerTimeoutRatio:float"},
    {"RfLinkStatistics", "bandwidth:struct(Logbook.StatisticsDistribution)"},
    {"GnssStatistics", "numberOfSatellites:struct(Logbook.StatisticsDistribution) pdopStats:struct(Logbook.StatisticsDistribution) noLockTimer:int32 lockTimer:int32"},
    {"ControlStatistics", "reverseMotorsCounter:int16 reverseMotorsTimerMS:int32 stuckTimerMs:int32"},
    {"CommunicationStatistics", "linkObcAv:struct(Logbook.LinkStatistics) linkObcVio:struct(Logbook.LinkStatistics) linkAvHdk:struct(Logbook.LinkStatistics) linkRf:struct(Logbook.RfLinkStatistics)?"},
    {"EstimationStatistics", "vioAvgConfidence:float odometryVioDelay:struct(Logbook.StatisticsDistribution)? odometryLvioDelay:struct(Logbook.StatisticsDistribution)? lidarToBodyImuExtrinsics:struct(Math.Quaternion)?@8 bodyToVioImuExtrinsics:struct(Math.Quaternion)?@8 bodyDsmToBodyRigidImuExtrinsics:struct(Math.Quaternion)?@8"},
    {"InspectionStatistics", "poiCount:uint16 resolution:enum(Camera.ResolutionMode)?@7"},
    {"LidarAlertCount", "id:uint32 count:uint32"},
    {"LidarStatistics", "scansReflectivity:struct(Logbook.StatisticsDistribution)? pointsValidity:struct(Logbook.StatisticsDistribution)? temperature:struct(Logbook.StatisticsDistribution)?@4 power:struct(Logbook.StatisticsDistribution)?@4 alerts:vector<struct(Logbook.LidarAlertCount)>[120]@4"},
    {"PilotingModesStatistics", "assistTime:float attiTime:float forcedAttiTime:float rcMode:uint8 autonomousTime:float@10 autonomousPausedTime:float@10"},
    {"MotorStatistics", "mcuTemperature:struct(Logbook.StatisticsDistribution) coilTemperature:struct(Logbook.StatisticsDistribution) storedCalibAngle:float measuredCalibAngle:float measuredResistance:float badCrcCounter:uint32 armTime:uint32?@7"},
    {"PropulsionStatistics", "motorFrontLeft:struct(Logbook.MotorStatistics) motorFrontRight:struct(Logbook.MotorStatistics) motorRearRight:struct(Logbook.MotorStatistics) motorRearLeft:struct(Logbook.MotorStatistics)"},
    {"StabilityStatistics", "controllerOutputX:struct(Logbook.StatisticsDistribution) controllerOutputY:struct(Logbook.StatisticsDistribution) controllerOutputZ:struct(Logbook.StatisticsDistribution)"},
    {"SsdStatistics", "controllerTemperature:struct(Logbook.StatisticsDistribution) sensorTemperature:struct(Logbook.StatisticsDistribution) warningTemperatureTime:uint32 criticalTemperatureTime:uint32 powerOn:uint32 mediaErrors:uint64 logsPartition:uint8 dbPartition:uint8 configPartition:uint8"},
    {"RadiationStatistics", "doseRate:struct(Logbook.StatisticsDistribution) sessionCumulativeDose:float lifetimeCumulativeDose:float"},
    {"FlightStatistics", "battery:struct(Logbook.BatteryStatistics)? lidar:struct(Logbook.LidarStatistics)? stability:struct(Logbook.StabilityStatistics)? storage:struct(Logbook.StorageInfo)? comm:struct(Logbook.CommunicationStatistics)? control:struct(Logbook.ControlStatistics)?@8 gnss:struct(Logbook.GnssStatistics)?@8 estimation:struct(Logbook.EstimationStatistics)? inspection:struct(Logbook.InspectionStatistics)? lightingModes:struct(Logbook.LightingModesStatistics)? pilotingModes:struct(Logbook.PilotingModesStatistics)? collisions:struct(Logbook.CollisionsStatistics)? vibrations:struct(Logbook.VibrationsStatistics)? temperatures:struct(Logbook.TemperaturesStatistics)? propulsion:struct(Logbook.PropulsionStatistics)? obc:struct(Logbook.ObcStatistics)?@4 ssd:struct(Logbook.SsdStatistics)?@4 radiation:struct(Logbook.RadiationStatistics)?@5"},
    {"FlightDescriptor", "uid:string[40] sessionCount:uint32 flightCount:uint32 phase:uint8 assetName:string[45]? inspectionName:string[45]? flightName:string[45] flightNumber:uint32 datetimeUtc:uint32 duration:float mapping:bool? location:struct(Logbook.GeoPosition)?"},
    {"GeoPosition", "latitude:double longitude:double altitude:float"},
    {"FlightFiles", "avLog:string[255] avLogDebug:string[255] obcLog:string[255] obcBag:string[255] lidarMetadata:string[255] cameraPrefix:string[255] rgbVideosCount:uint16 thermalLog:string[255]? imagesCount:uint16 syslogs:string[255] nxstats:string[255] rosLogs:string[255] calibFiles:string[255] liveMaps:vector<string[255]>[32] liveTrajs:vector<string[255]>[32]"},
    {"TimeSync", "phaseStartTime:int64? phaseEndTime:int64? videoOffset:int64 obcOffset:int64? vioOffset:int64? avOffset:int64?"},
    {"ComponentIdentification", "model:string[40]? sn:string[40]? fw:string[40]? hw:string[40]?"},
    {"RobotLifeTime", "totalFlightTime:int32 totalFlightCount:int32"},
    {"RobotIdentification", "robot:struct(Logbook.ComponentIdentification)? avionics:struct(Logbook.ComponentIdentification)? obc:struct(Logbook.ComponentIdentification)? ssd:struct(Logbook.ComponentIdentification)?@4 vio:struct(Logbook.ComponentIdentification)? camera:struct(Logbook.ComponentIdentification)? thermalCamera:struct(Logbook.ComponentIdentification)? battery:struct(Logbook.ComponentIdentification)? lidar:struct(Logbook.ComponentIdentification)? rad:struct(Logbook.ComponentIdentification)? ut:struct(Logbook.ComponentIdentification)? helmdeck:struct(Logbook.ComponentIdentification)? escFrontLeft:struct(Logbook.ComponentIdentification)? escFrontRight:struct(Logbook.ComponentIdentification)? escRearRight:struct(Logbook.ComponentIdentification)? escRearLeft:struct(Logbook.ComponentIdentification)? logbook:struct(Logbook.RobotLifeTime)? modemAir:struct(Logbook.ComponentIdentification)? modemGround:struct(Logbook.ComponentIdentification)? reserved:bool?@8"},
    {"FlightData", "version:uint32? descriptor:struct(Logbook.FlightDescriptor) robot:struct(Logbook.RobotIdentification) files:struct(Logbook.FlightFiles) timeSync:struct(Logbook.TimeSync) alerts:vector<struct(Logbook.Alert)>[1000] stats:struct(Logbook.FlightStatistics)"},
    {"Alert", "type:enum(Safety.AlertType) level:enum(Safety.AlertCriticality) startTime:int64 endTime:int64"},
    {"GetFlightList", "offset:uint32 limit:uint32 flags:bitfield(Logbook.FilterFlags) filter:string[1024]"},
    {"FlightUid", "value:string[40]"},
    {"VersionedUid", "uid:struct(Logbook.FlightUid) version:uint16"},
    {"FlightList", "total:uint32 offset:uint32 flights:vector<struct(Logbook.VersionedUid)>[512]"},
    {"GetFlight", "uid:struct(Logbook.FlightUid)"},
    {"Flight", "uid:struct(Logbook.FlightUid) version:uint16 json:string[65535]"},
    {"StorageInfo", "obcSsdCapacity:float obcSsdFree:float avSdCapacity:float avSdFree:float cameraSdCapacity:float cameraSdFree:float"},
    {"LightingModesStatistics", "obliqueModeTime:float dustModeTime:float fullModeTime:float"},
    {"TemperaturesStatistics", "avionicsMcuMax:float fcMcuMax:float dsmMcuMax:float sideLeftLightingMax:float sideRightLightingMax:float frontLeftLightingMax:float frontRightLightingMax:float sideLeftLightingMcuMax:float? sideRightLightingMcuMax:float? frontLeftLightingMcuMax:float? frontRightLightingMcuMax:float? powerBoardMax:float carrierBoardMax:float ambientMax:float?"},
    {"VibrationsStatistics", "gyro:struct(Logbook.StatisticsDistribution)"},
    {"ObcStatistics", "cpuTemperature:struct(Logbook.StatisticsDistribution) gpuTemperature:struct(Logbook.StatisticsDistribution) auxTemperature:struct(Logbook.StatisticsDistribution) a0Temperature:struct(Logbook.StatisticsDistribution) pmicTemperature:struct(Logbook.StatisticsDistribution) power:struct(Logbook.StatisticsDistribution) cpuGpuCvPower:struct(Logbook.StatisticsDistribution) socPower:struct(Logbook.StatisticsDistribution) memoryUsed:struct(Logbook.StatisticsDistribution) gpuFreq:struct(Logbook.StatisticsDistribution) cpuFreq:vector<struct(Logbook.StatisticsDistribution)>[20] gpuLoad:struct(Logbook.StatisticsDistribution) cpuLoad:vector<struct(Logbook.StatisticsDistribution)>[20] dataPartition:uint8"},
};

} // namespace

// Covers what stands around the records: the identity, the dependencies, the enum, the bitfield
// and the message table. The contents of "structs" are left to the Records test.
TEST(LogbookDefinition, TopLevel)
{
    const QJsonObject definition = definitionOf(lgbk::LogbookFamily());
    // keys() returns the names sorted, so the list is alphabetical and not in the order of the
    // text. Comparing the whole list makes an added member fail as well as a missing one.
    EXPECT_EQ(definition.keys(), QStringList({"bitfields", "comment", "dependencies", "enums", "id", "messages", "name",
                                              "prefix", "structs", "version"}));
    EXPECT_EQ(definition.value("id"), QJsonValue(9));
    EXPECT_EQ(definition.value("version"), QJsonValue(10));
    EXPECT_EQ(definition.value("name"), QJsonValue("Logbook"));
    EXPECT_EQ(definition.value("prefix"), QJsonValue("lgbk"));
    // Arrays compare in order, so the sequence counts too. The three files match the foreign
    // families that the records refer to: Safety for the alert enums, Camera for the resolution
    // and Math for the quaternions.
    EXPECT_EQ(definition.value("dependencies"), QJsonValue(QJsonArray({"Safety.json", "Camera.json", "Math.json"})));
    EXPECT_FALSE(definition.value("comment").toString().isEmpty());
    // The hash is not among the members of the definition text, so it is taken from the family
    // object.
    EXPECT_EQ(lgbk::LogbookFamily().familyHash(), 0x7D24);

    const QJsonArray enums = definition.value("enums").toArray();
    // Exactly one entry is required before at(0) is used. Otherwise the test stops here instead of
    // comparing against an undefined value.
    ASSERT_EQ(enums.size(), 1);
    EXPECT_EQ(enums.at(0).toObject().value("name"), QJsonValue("Phase"));
    const QJsonArray bitfields = definition.value("bitfields").toArray();
    ASSERT_EQ(bitfields.size(), 1);
    // Names are gathered in array order, so the comparison below fails on a reordered item as well
    // as on a renamed one.
    QStringList items;
    for (const QJsonValue& item : bitfields.at(0).toObject().value("items").toArray())
        items.append(item.toObject().value("name").toString());
    EXPECT_EQ(items, QStringList({"idle", "flight", "handHeld"}));

    QStringList messages;
    // Each message becomes one line of id, name and payload type, such as "4 Flight
    // Logbook.Flight". The list comparison then checks ids, names, types and order at once, and a
    // failure prints both lists.
    for (const QJsonValue& message : definition.value("messages").toArray()) {
        const QJsonObject object = message.toObject();
        // The id is a number and fills %1 in a call of its own. The three strings go in together,
        // which fills %2 to %4 in one pass, so a percent sign inside one of them could not be
        // taken for a placeholder.
        messages.append(QString("%1 %2 %3.%4")
                            .arg(object.value("id").toInt())
                            .arg(object.value("name").toString(),
                                 object.value("struct").toObject().value("family").toString(),
                                 object.value("struct").toObject().value("struct").toString()));
    }
    EXPECT_EQ(messages, QStringList({"1 GetFlightList Logbook.GetFlightList", "2 FlightList Logbook.FlightList",
                                     "3 GetFlight Logbook.GetFlight", "4 Flight Logbook.Flight"}));
}

// Turns the definition into a map from record name to field text, builds the same map from the
// table and compares the two. Properties that the field text does not show, the comments and the
// lack of defaults, are checked while the map is built.
TEST(LogbookDefinition, Records)
{
    const QJsonObject definition = definitionOf(lgbk::LogbookFamily());
    // The map is sorted by name, so the order of the records is not compared. The order of the
    // fields within a record is, since it is part of the text.
    QMap<QString, QString> actual;
    for (const QJsonValue& value : definition.value("structs").toArray()) {
        const QJsonObject record = value.toObject();
        const QString name = record.value("name").toString();
        // The record name is streamed into the failure message, because the same check runs for 39
        // records and the line alone would not tell which one failed.
        EXPECT_FALSE(record.value("comment").toString().isEmpty()) << name.toStdString();
        QStringList fields;
        for (const QJsonValue& field : record.value("fields").toArray()) {
            // The texts are later joined with single spaces, as in the table. FlightUid has one
            // field and gives just value:string[40], while GeoPosition gives three parts.
            fields.append(fieldText(field.toObject()));
            EXPECT_FALSE(field.toObject().value("comment").toString().isEmpty()) << name.toStdString();
            // fieldText does not print a default value, so a field that gained one would still
            // match the table. It has to be ruled out here.
            EXPECT_FALSE(field.toObject().contains("default")) << name.toStdString();
        }
        // Must come before the insert, which replaces an existing entry of the same name and would
        // hide the duplicate.
        EXPECT_FALSE(actual.contains(name)) << name.toStdString();
        actual.insert(name, fields.join(' '));
    }
    // The table has 39 rows with different names, so this count and the key comparison at the end
    // must be changed together with it when a record is added.
    EXPECT_EQ(actual.size(), 39);
    QMap<QString, QString> expected;
    for (const auto& record : records)
        expected.insert(record.first, record.second);
    // Looking up a name that is missing from the definition gives an empty string, which matches
    // no row, so a missing record fails here under its own name. Comparing row by row also keeps
    // the failure output to the records that differ.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
    // The loop above visits only expected names, so a record that the definition has and the table
    // lacks is caught here. Both key lists are sorted, which makes them comparable as they are.
    EXPECT_EQ(actual.keys(), expected.keys());
}
