// The definition text of every vehicle family, read back and compared with the
// family's content, item by item, field by field and comment by comment.

#include "DefinitionChecks.h"

#include <calibwire/CalibrationFamily.h>
#include <commwire/CommunicationFamily.h>
#include <controlwire/ControlFamily.h>
#include <powerwire/PowerFamily.h>
#include <propulsionwire/PropulsionFamily.h>

#include <veldratest/QtPrinters.h>

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

// Holds, for five families, the expected content of their definition text in a compact notation,
// one function per family returning a DefinitionRow. The first test hands each row to
// checkDefinition; the second reads the control definition as JSON itself, for keys the notation
// does not show. In a field, "=x" is a default, "[n]" a size, "@2.." a field present from version
// 2 on and "@..1" one present up to version 1. This constant holds a whole field, name included,
// since both motor records open with it.
const QString device = "identifier:struct(Identification.Device)";
// Only the type, without a field name, so that one record can use it for both temperature and rpm.
const QString int16Value = "struct(Qualified.Int16Value)";

// Adjacent string literals join into one item, so the MotorStatus entry spans two lines yet is a
// single enum, and the space closing its first line keeps two names apart. A comma dropped between
// two entries would merge them in the same silent way and leave the list one item short. Where a
// shared constant is spliced in with +, one operand has to be a QString, as two bare literals
// cannot be added.
DefinitionRow propulsion()
{
    // The values go by position: family object, top-level keys, id, name, prefix, version, family
    // comment, then the lists of enums, bitfields, structs, messages and comments, and last the
    // further keys with their JSON values. The empty braces stand for the bitfields, which this
    // family lacks, so "bitfields" is absent from the key list too; the two have to change
    // together. A message without a payload, such as 3 GetMotorsHealth, is just its id and name.
    return {family<prop::PropulsionFamily>(),
            {"comment", "dependencies", "enums", "id", "messages", "name", "prefix", "structs", "version"},
            16, "Propulsion", "prop", 1, "Data related to motors and propulsion in general.",
            {"MotorStatus: Loading Ready ComErr ThermalThrottlingCoil ThermalThrottlingMcu ThermalThrottlingBoth "
             "MotorOff NotReady FailedResistanceCheck FailedCalibrationCheck MotorDerated GateDriverFailed",
             "MotorLifeTimeStatus: Valid GettingOld ExceededLifeTime"},
            {},
            {"MotorState: " + device + " status:enum(Propulsion.MotorStatus) temperature:" + int16Value + " rpm:"
                 + int16Value,
             "MotorsStates: motors:vector<struct(Propulsion.MotorState)>[4]",
             "MotorHealth: " + device + " runTime:uint32=0 runTimeResettable:uint32=0 maxCoilTemperature:int16=0 "
                 "maxMcuTemperature:int16=0 motorLifeTime:enum(Propulsion.MotorLifeTimeStatus)",
             "MotorsHealth: motors:vector<struct(Propulsion.MotorHealth)>[4]",
             "MotorsDebugSpeed: override:bool"},
            {"1 MotorsStates Propulsion.MotorsStates", "2 MotorsHealth Propulsion.MotorsHealth", "3 GetMotorsHealth",
             "4 SetMotorsDebugSpeed Propulsion.MotorsDebugSpeed"},
            {{"enum MotorStatus", "The status of a motor"},
             {"enum MotorLifeTimeStatus", "The motor life time status"},
             {"struct MotorHealth", "The health status of a specific motor."},
             {"struct MotorHealth.runTime", "The running time of the motor, in [s]."},
             {"struct MotorHealth.runTimeResettable",
              "The running time of the motor with a reset to remove production tests, in [s]."},
             {"struct MotorHealth.maxCoilTemperature", "The maximum temperature of the coil, in [deg C]"},
             {"struct MotorHealth.maxMcuTemperature", "The maximum temperature of the micro-controller, in [deg C]"}},
            {{"dependencies", QJsonArray{"Identification.json"}}}};
}

// The only row with neither a "dependencies" key nor the closing list that gives its value: the
// types its fields use are all its own, written with the Calibration prefix. Adding a field of
// another family's type would probably call for both.
DefinitionRow calibration()
{
    // Shared by ImuCalib and CameraCalib, where it is the last field. The suffix "@2.." ties it to
    // the family version 2 given in the row, so a version 1 record ends with the field before it.
    const QString timestamp = "unixTimestamp:uint32@2..";
    // Message and struct names are separate and need not agree: messages 1 and 3 both carry
    // ImuType, and 4 ImuTemperature carries Temperature. The "=0" on the threshold of
    // BatteryLeverThreshold states a default, while the float in Temperature has none in the text.
    // Comment keys start with the kind of item and then give its path, so "enum
    // CameraName.VioCamera0" is the comment of one enum value and "struct ImuCalib.unixTimestamp"
    // that of one field.
    return {family<calib::CalibrationFamily>(),
            {"comment", "enums", "id", "messages", "name", "prefix", "structs", "version"},
            15, "Calibration", "calib", 2, "Data related to the calibration of the robot.",
            {"ImuName: ImuFc ImuDsm ImuVio", "CameraName: VioCamera0 VioCamera1 VioCamera2",
             "BatteryLeverStates: Open Closed"},
            {},
            {"ImuCalib: imuType:enum(Calibration.ImuName) applyImmediately:uint8 accelMatrix:array<float>[9] "
             "accelOffset:array<float>[3] gyroMatrix:array<float>[9] gyroOffset:array<float>[3] " + timestamp,
             "CameraCalib: cameraIndex:enum(Calibration.CameraName) cameraIntrinsics:array<float>[4] "
             "cameraExtrinsicsTranslation:array<float>[3] cameraExtrinsicsRotation:array<float>[4] "
             "distortionCoefficients:array<float>[4] " + timestamp,
             "Temperature: imuType:enum(Calibration.ImuName) temperature:float",
             "ImuType: imuType:enum(Calibration.ImuName)",
             "CameraType: cameraType:enum(Calibration.CameraName)",
             "BatteryLeverState: leverState:enum(Calibration.BatteryLeverStates)",
             "BatteryLeverThreshold: threshold:float=0"},
            {"1 GetImuCalib Calibration.ImuType", "2 ImuCalib Calibration.ImuCalib",
             "3 GetImuTemperature Calibration.ImuType", "4 ImuTemperature Calibration.Temperature",
             "5 SetBatteryLeverState Calibration.BatteryLeverState", "6 GetBatteryLeverThreshold",
             "7 BatteryLeverThreshold Calibration.BatteryLeverThreshold", "8 GetCameraCalib Calibration.CameraType",
             "9 CameraCalib Calibration.CameraCalib"},
            {{"enum CameraName.VioCamera0", "Bottom camera"},
             {"enum CameraName.VioCamera1", "Top camera"},
             {"enum CameraName.VioCamera2", "Center camera"},
             {"struct ImuCalib.applyImmediately",
              "Boolean to apply the calibration immediately - as opposed to next startup"},
             {"struct ImuCalib.unixTimestamp", "seconds since epoch (unix)"},
             {"struct CameraCalib.cameraIntrinsics", "fx, fy, cx, cy"},
             {"struct CameraCalib.cameraExtrinsicsTranslation", "vector: x,y,z"},
             {"struct CameraCalib.cameraExtrinsicsRotation", "quaternion: x,y,z,w"},
             {"struct CameraCalib.distortionCoefficients", "Kannala-Brandt model: k1,k2,k3,k4"},
             {"struct CameraCalib.unixTimestamp", "seconds since epoch (unix)"},
             {"struct BatteryLeverThreshold.threshold", "[V]"}}};
}

// BatteryStatus shows a field being replaced between versions: temperature is marked "@..1" and
// the two probes "@2..", so version 1 has the single temperature and version 2 has tempProbe1 and
// tempProbe2 in its place. The old field stays listed, because the definition describes both
// versions. The other fields of the record carry no range.
DefinitionRow power()
{
    // The four type names are local because this is the only row that uses them. They stand for
    // structs of the Qualified family, which is why the row expects Qualified.json among its
    // dependencies.
    const QString uint16Value = "struct(Qualified.Uint16Value)";
    const QString uint32Value = "struct(Qualified.Uint32Value)";
    const QString uint8Value = "struct(Qualified.Uint8Value)";
    const QString floatValue = "struct(Qualified.FloatValue)";
    // The direction texts are comments on the messages, not on their payloads: 4 and 5 go to the
    // avionics, 6 to 8 come back from it. Message 5 has no payload struct at all, so its direction
    // could not be kept on one.
    const QString pcToAvionics = "PC application -> Avionics";
    const QString avionicsToPc = "Avionics -> PC application";
    // Two records have a cellVoltage of up to six entries, but of different types: BatteryStatus
    // holds qualified values, BatteryHistoryRecord plain uint16. BatteryHistoryStartDownload is
    // both a struct and a message, each with its own comment; the leading word "struct" or
    // "message" in the key tells the two apart.
    return {family<pwr::PowerFamily>(),
            {"bitfields", "comment", "dependencies", "enums", "id", "messages", "name", "prefix", "structs",
             "version"},
            6, "Power", "pwr", 2, "Data related to battery and power supply in general.",
            {"PowerStatus: Unknown"},
            {"BatteryFlags: HighCycles"},
            {"BatteryStatus: remainingPercent:" + uint8Value + " remainingCapacity:" + uint32Value + " voltage:"
                 + uint16Value + " current:" + uint32Value + " cellVoltage:vector<" + uint16Value
                 + ">[6] temperature:" + floatValue + "@..1 tempProbe1:" + floatValue + "@2.. tempProbe2:" + floatValue
                 + "@2.. statusFlag:enum(Power.PowerStatus)=Unknown",
             "BatteryAdvanced: internalResistance:" + uint16Value + " numberOfCycles:" + uint16Value
                 + " fullChargeCapacity:" + uint32Value + " designCapacity:" + uint32Value + " healthState:"
                 + uint8Value + " flags:bitfield(Power.BatteryFlags)",
             "BatteryHistoryStartDownload: startingCycle:uint16=0 cycleCount:uint16=0",
             "BatteryHistoryCycleBegin: cycle:uint16 recordCount:uint32",
             "BatteryHistoryCycleEnd: cycle:uint16 recordReceived:uint32",
             "BatteryHistoryRecord: cycle:uint16 recordIndex:uint32 timeBms:array<uint8>[6] state:uint8 soc:uint8 "
             "soh:uint8 current:int16 faultCode:uint64 balance:uint16 cellVoltage:vector<uint16>[6] "
             "temperature:array<int8>[2]"},
            {"1 BatteryStatus Power.BatteryStatus", "2 BatteryAdvanced Power.BatteryAdvanced", "3 GetBatteryAdvanced",
             "4 BatteryHistoryStartDownload Power.BatteryHistoryStartDownload", "5 BatteryHistoryStopDownload",
             "6 BatteryHistoryCycleBegin Power.BatteryHistoryCycleBegin",
             "7 BatteryHistoryCycleEnd Power.BatteryHistoryCycleEnd",
             "8 BatteryHistoryRecord Power.BatteryHistoryRecord"},
            {{"struct BatteryStatus.cellVoltage", "cell voltage in [mV]"},
             {"struct BatteryHistoryStartDownload",
              "'startingCycle' must be >= 0 and <= 0xFFE. If it is 0, this means that all cycles will be downloaded "
              "and 'cycleCount' will be ignored"},
             {"struct BatteryHistoryStartDownload.startingCycle", "The cycle at which the download will begin"},
             {"struct BatteryHistoryStartDownload.cycleCount",
              "The number of cycles to download from the given 'startingCycle'"},
             {"struct BatteryHistoryCycleBegin.cycle", "The cycle being read"},
             {"struct BatteryHistoryCycleBegin.recordCount",
              "The number of readable history records for the given 'cycle'"},
             {"struct BatteryHistoryCycleEnd.cycle", "The cycle being read"},
             {"struct BatteryHistoryCycleEnd.recordReceived",
              "The number of history records that have been downloaded for the given 'cycle'"},
             {"struct BatteryHistoryRecord",
              "The raw representation of a battery history record as described in the documentation"},
             {"struct BatteryHistoryRecord.cycle", "Represents the cycle number to which the record belongs"},
             {"struct BatteryHistoryRecord.timeBms",
              "BMS internal time, one byte for year, month, day, hour, minute and second"},
             {"struct BatteryHistoryRecord.soc", "[%]"},
             {"struct BatteryHistoryRecord.soh", "[%]"},
             {"struct BatteryHistoryRecord.current", "unit: [A], scale: 0.1"},
             {"struct BatteryHistoryRecord.cellVoltage", "cell voltage in [mV]"},
             {"struct BatteryHistoryRecord.temperature", "[degC]"},
             {"message BatteryHistoryStartDownload", pcToAvionics},
             {"message BatteryHistoryStopDownload", pcToAvionics},
             {"message BatteryHistoryCycleBegin", avionicsToPc},
             {"message BatteryHistoryCycleEnd", avionicsToPc},
             {"message BatteryHistoryRecord", avionicsToPc}},
            {{"dependencies", QJsonArray{"Qualified.json"}}}};
}

// A bitfield member is written as name/width, with the enum it takes its values from in brackets
// when it has one. Link is 7 + 7 + 2 = 16 bits: two end points and a linkId that can run from 0 to
// 3. With 7 bits an end point can hold values up to 127.
DefinitionRow communication()
{
    // The first field of both LinkStatus and LinkQuality. The vectors in LinksStatus and
    // LinksQuality are also called link, but they hold whole records and are spelled out in place.
    const QString link = "link:bitfield(Communication.Link)";
    // At version 1 no field needs a version range. Message 2 is LinksStatistics while its struct
    // is LinksStatus, so a rename of one does not imply the other. Not every item has a comment to
    // list: of the 14 EndPoint values, Unknown, Broadcast and Vistrel have no entry below. The
    // Qualified.json dependency comes from the two Qualified.Status fields of
    // RemoteControlLinkStatus.
    return {family<comm::CommunicationFamily>(),
            {"bitfields", "comment", "dependencies", "enums", "id", "messages", "name", "prefix", "structs",
             "version"},
            4, "Communication", "comm", 1,
            "Data related to communication. This family contains endpoints definitions for routing as well as metrics "
            "and statistics for the communication links.",
            {"EndPoint: Unknown Broadcast Avionics Helmdeck Lumeris Vistrel Logger Vio Autocalib ObcDebug Obc ObcCalib "
             "Payload Ut",
             "AckStatus: Unknown Ack Nack", "AckDetail: Unknown Accepted Queued NotAllowed Error"},
            {"Link: startEndPoint/7(Communication.EndPoint) endEndPoint/7(Communication.EndPoint) linkId/2"},
            {"Alive: endPoint:enum(Communication.EndPoint)",
             "LinkStatus: " + link + " bytesReceived:uint32=0 bytesSent:uint32=0 packetsReceived:uint32=0 "
                 "packetsSent:uint32=0 packetsCorrupted:uint32=0 lonelyBytes:uint32=0",
             "LinksStatus: link:vector<struct(Communication.LinkStatus)>[16]",
             "LinkQuality: " + link + " bytesReceivedRateAverage:uint32=0 bytesSentRateAverage:uint32=0 "
                 "packetsCorruptedRatio:uint8=0 packetsReceivedRatio:uint8=0 peerTimeoutRatio:uint8=0",
             "LinksQuality: link:vector<struct(Communication.LinkQuality)>[16]",
             "Ack: status:enum(Communication.AckStatus)=Unknown detail:enum(Communication.AckDetail)=Unknown",
             "RemoteControlLinkStatus: commandLinkStatus:bitfield(Qualified.Status) "
             "videoLinkStatus:bitfield(Qualified.Status)"},
            {"1 Alive Communication.Alive", "2 LinksStatistics Communication.LinksStatus", "3 Ack Communication.Ack",
             "4 LinksQuality Communication.LinksQuality",
             "5 RemoteControlLinkStatus Communication.RemoteControlLinkStatus"},
            {{"enum EndPoint.Avionics", "The onboard Flight Control system."},
             {"enum EndPoint.Helmdeck", "The Helmdeck application running on the tablet."},
             {"enum EndPoint.Lumeris", "The Lumeris post-processing tool."},
             {"enum EndPoint.Logger", "The onboard Logger."},
             {"enum EndPoint.Vio", "The module reading VIO IMU and synchronizing VIO camera shutters."},
             {"enum EndPoint.Autocalib", "The tool to run the automatic calibration of IMUs."},
             {"enum EndPoint.ObcDebug", "Debug endpoint on the OBC."},
             {"enum EndPoint.Obc", "Communication endpoint on the OBC."},
             {"enum EndPoint.ObcCalib", "Node managing calibrations on the OBC."},
             {"enum EndPoint.Payload", "The on board standard payload with camera"},
             {"enum EndPoint.Ut", "Ultrasonic Thickness payload"},
             {"struct LinkQuality.bytesReceivedRateAverage", "Average rate of data received, in [B/s]."},
             {"struct LinkQuality.bytesSentRateAverage", "Average rate of data sent, in [B/s]."},
             {"struct LinkQuality.packetsCorruptedRatio", "Ratio of corrupted packets, in percent [0, 100]"},
             {"struct LinkQuality.packetsReceivedRatio",
              "Ratio of packets received w.r.t to what was expected, in percent [0, 100]"},
             {"struct LinkQuality.peerTimeoutRatio",
              "Ratio of time during which the peer did not send expected data, in percent [0, 100]"}},
            {{"dependencies", QJsonArray{"Qualified.json"}}}};
}

// Two forms of bitfield meet here. SpeedControlModeStatus has members with widths, 4 + 4 = 8 bits,
// whereas DistanceLockStatus lists plain names without a width, as BatteryFlags does in the power
// row.
DefinitionRow control()
{
    // Used for the yawRate of both setpoint records, so the two comments have to stay identical in
    // the definition.
    const QString rateComment = "[rad/s]";
    const QString obcToAvionics = "From OBC to Avionics";
    // Messages 15 to 17 end in "(struct)", the mark of a payload object that carries a "type" key.
    // Their comments sit inside that payload object, hence keys such as "message
    // DistanceLockCommand.struct", where the power row has the bare message name. The dependencies
    // are compared as a JSON array, in which order counts: Qualified.json comes before Math.json.
    // Qualified supplies the velocity vector and Math the acceleration vector.
    return {family<ctrl::ControlFamily>(),
            {"bitfields", "comment", "dependencies", "enums", "id", "messages", "name", "prefix", "structs",
             "version"},
            7, "Control", "ctrl", 2, "Data related to the control and stabilization of the robot.",
            {"SpeedControlModeStatusChoice: Value1", "SpeedControlModeStatusProfile: Value1",
             "ControlModeEnum: Unknown Atti AttiMan Sport SportMan Assist ForcedAtti EmergencyAssist EmergencyAtti "
             "AssistLvio AssistSport AssistSportLvio Autonomous EmergencyMan",
             "RcModes: Mode2 Mode1 Mode3 Mode4", "AutotrimStatus: NotStarted Running Success Failure",
             "AutoDescentModes: Battery10Percent Battery0Percent", "DistanceLockEnableType: CurrentDistance Toggle"},
            {"SpeedControlModeStatus: choice/4(Control.SpeedControlModeStatusChoice) "
             "profile/4(Control.SpeedControlModeStatusProfile)",
             "DistanceLockStatus: Alive Enabled Locked"},
            {"Trims: pitch:int16 roll:int16",
             "SetSpeedControlMode: mode:bitfield(Control.SpeedControlModeStatus)",
             "DistanceLockState: status:bitfield(Control.DistanceLockStatus) "
             "currentDistance:struct(Qualified.FloatValue) "
             "setpointDistance:float",
             "DistanceLockCommand: enableType:enum(Control.DistanceLockEnableType) enableId:uint8 "
             "setpointIncrement:int8 incrementId:uint8",
             "ControlMode: mode:enum(Control.ControlModeEnum) desiredMode:enum(Control.ControlModeEnum)@2..",
             "RcLayout: mode:enum(Control.RcModes)", "AutotrimState: status:enum(Control.AutotrimStatus)",
             "AutoDescentMode: mode:enum(Control.AutoDescentModes)",
             "VelocityYawRateSetpoint: velocity:struct(Qualified.Vector3) yawRate:float",
             "AccelerationYawRateSetpoint: acceleration:struct(Math.Vector3) yawRate:float "
             "status:bitfield(Qualified.Status)"},
            {"1 GetTrims", "2 Trims Control.Trims", "3 SetTrims Control.Trims",
             "4 SetSpeedControlMode Control.SetSpeedControlMode", "5 DistanceLockState Control.DistanceLockState",
             "6 ControlMode Control.ControlMode", "7 RcLayout Control.RcLayout", "8 SetRcLayout Control.RcLayout",
             "9 GetRcLayout", "10 StartAutotrim", "11 AutotrimState Control.AutotrimState",
             "12 AutoDescentMode Control.AutoDescentMode", "13 SetAutoDescentMode Control.AutoDescentMode",
             "14 GetAutoDescentMode", "15 VelocityYawRateSetpoint Control.VelocityYawRateSetpoint (struct)",
             "16 DistanceLockCommand Control.DistanceLockCommand (struct)",
             "17 AccelerationYawRateSetpoint Control.AccelerationYawRateSetpoint (struct)"},
            {{"bitfield DistanceLockStatus.Alive", "Distance Lock controller is alive and its data is received."},
             {"bitfield DistanceLockStatus.Enabled", "Distance Lock controller is enabled."},
             {"bitfield DistanceLockStatus.Locked", "Distance Lock controller is locked to setpoint distance."},
             {"struct DistanceLockState.status", "Status of the Distance Lock controller."},
             {"struct DistanceLockState.currentDistance", "Current distance to an object [m]."},
             {"struct DistanceLockState.setpointDistance",
              "Distance setpoint that is used to calculate controller output [m]."},
             {"struct DistanceLockCommand.enableType", "Type of enable message, associated with the EnableId."},
             {"struct DistanceLockCommand.enableId", "ID of the enable message, incremented each time it is updated."},
             {"struct DistanceLockCommand.setpointIncrement",
              "Increment on the distance setpoint to hold, by steps [+1, 0, -1]."},
             {"struct DistanceLockCommand.incrementId",
              "ID of the command, incremented each time it is updated. Increments should be applied by steps when the "
              "command ID changes."},
             {"struct VelocityYawRateSetpoint",
              "Setpoint controlling velocity and yaw rate computed by the OBC and used by the Avionics"},
             {"struct VelocityYawRateSetpoint.velocity", "X, Y and Z speed [m/s]"},
             {"struct VelocityYawRateSetpoint.yawRate", rateComment},
             {"struct AccelerationYawRateSetpoint",
              "Setpoint controlling acceleration and yaw rate computed by the OBC and used by the Avionics"},
             {"struct AccelerationYawRateSetpoint.acceleration", "X, Y and Z acceleration [m/s2]"},
             {"struct AccelerationYawRateSetpoint.yawRate", rateComment},
             {"message VelocityYawRateSetpoint.struct", obcToAvionics},
             {"message DistanceLockCommand.struct", "From Avionics (RC) to OBC to command distance lock"},
             {"message AccelerationYawRateSetpoint.struct", obcToAvionics}},
            {{"dependencies", QJsonArray{"Qualified.json", "Math.json"}}}};
}

} // namespace

// A new family needs a row function and a place in this list; a row that is not listed is not
// checked.
TEST(VehicleFamilyDefinitions, TextHoldsTheFamilyContent)
{
    // The braced list builds all five rows, and with them their family objects, before the first
    // check runs, and keeps them alive until the loop ends.
    for (const DefinitionRow& row : {propulsion(), calibration(), power(), communication(), control()})
        checkDefinition(row);
}

// Covers what the compact notation leaves out. The control row writes this field as
// enableId:uint8, with no place for its "family" key, and marks messages 15 to 17 with "(struct)"
// without spelling out the keys behind it.
TEST(VehicleFamilyDefinitions, ControlKeepsTheFamilyOfEnableId)
{
    // The uint8 field enableId names a family; the key stays in the text.
    const QJsonObject definition = definitionOf(ctrl::ControlFamily());
    const QJsonArray structs = definition.value("structs").toArray();
    // Stays empty if DistanceLockCommand is not found. An empty object has no keys, so the
    // comparison below then fails with a readable difference instead of the test reading something
    // invalid.
    QJsonObject enableId;
    // The struct is found by name, so its place among the structs does not matter, but the field
    // is taken by position: index 1 is enableId, after enableType at index 0. A field inserted
    // ahead of it would make the checks below look at another one.
    for (const QJsonValue& record : structs)
        if (record.toObject().value("name") == "DistanceLockCommand")
            enableId = record.toObject().value("fields").toArray().at(1).toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // in the text. The lists must match in full: an additional key fails the check just as a lost
    // one does.
    EXPECT_EQ(enableId.keys(), QStringList({"comment", "family", "name", "type"}));
    EXPECT_EQ(enableId.value("family").toString(), "Control");
    // The "family" key does not change the type: the field remains a plain uint8 in the text.
    EXPECT_EQ(enableId.value("type").toString(), "uint8");

    // Payload objects carry "type" only on messages 15 to 17.
    for (const QJsonValue& message : definition.value("messages").toArray()) {
        // Messages listed without a payload in the control row, such as 1 GetTrims or 10
        // StartAutotrim, have no "struct" object to look at and are passed over.
        const QJsonObject object = message.toObject();
        if (!object.contains("struct"))
            continue;
        // The word "struct" occurs at two levels: the message's "struct" is the payload object,
        // and inside it another "struct" key sits beside "family".
        const QStringList keys = object.value("struct").toObject().keys();
        // toInt gives 0 when the id is missing or not a number, which would put the message in the
        // group below 15.
        const int id = object.value("id").toInt();
        // Message 8 SetRcLayout has to show exactly "family" and "struct", while 16
        // DistanceLockCommand has to show "comment" and "type" as well. The id is added to the
        // failure text because the key lists alone would not tell which message differs, and the
        // loop goes on to the remaining ones.
        EXPECT_EQ(keys, id >= 15 ? QStringList({"comment", "family", "struct", "type"})
                                 : QStringList({"family", "struct"}))
            << id;
    }
}
