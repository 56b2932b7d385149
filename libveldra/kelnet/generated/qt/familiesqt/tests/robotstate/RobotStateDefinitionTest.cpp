// The definition text of every robot-state family, read back and compared
// with the family's content, item by item, field by field and comment by
// comment.

#include "DefinitionChecks.h"

#include <camerawire/CameraFamily.h>
#include <radiationwire/RadiationFamily.h>
#include <safetywire/SafetyFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <surveywire/SurveyFamily.h>
#include <systemwire/SystemFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <veldratest/QtPrinters.h>

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

// Top-level keys of a definition that has all sections, in the sorted order in which QJsonObject
// lists its keys. The system, camera and safety rows use it. The other rows spell out a shorter
// list, because a section without content has no key at all rather than an empty one.
const QStringList allKeys = {"bitfields", "comment", "dependencies", "enums",   "id",
                             "messages",  "name",    "prefix",       "structs", "version"};
// Field types are written as kind(Family.Name), here a struct of the Qualified family. The system,
// sensors, state and survey rows build their field texts with this constant, so a change to it
// reaches all four.
const QString floatValue = "struct(Qualified.FloatValue)";
// Used by the sensors and state rows, as is the quaternion below.
const QString vector3 = "struct(Qualified.Vector3)";
const QString quaternion = "struct(Qualified.Quaternion)";

// Builds the row in the notation that the other rows share. A field reads name:type, followed by
// =value for a starting value, and by @from..to for the wire versions that have the field. A
// number in square brackets is the size of a container. The empty parameter list keeps this
// function apart from the C library's system, which takes a command string.
DefinitionRow system()
{
    // Ends without a starting value: ComponentStatus uses it as it stands, while
    // HardwareTemperature and HardwareHumidity append "=Unknown".
    const QString device = "identifier:struct(Identification.Device)";
    // Both capacity fields of Storage carry this comment word for word.
    const QString capacity = "Capacity in [KiB] (1 => 1024 bytes)";
    // Shared by StandbyRequest and Standby. Their comments on the UTC time differ in wording, so
    // those are written out in place.
    const QString obcTime = "The current time of the OBC, in microseconds [us] since epoch.";
    // Spellings such as totalFligthTime and normaly belong to the compared text, so changing them
    // here alone breaks the match. A message reads id, name, type; GetStorages, GetStats and
    // GetComponentsStatus have no type because they carry no record. The ids run from 1 to 17
    // without 6, so an id does not follow from the place in the list: Stats is the seventh entry
    // and has id 8.
    return {family<sys::SystemFamily>(), allKeys, 5, "System", "sys", 1,
            "Data related to the general system, such as storages, temperatures, date, etc.",
            {"Status: Unknown Booting OK ShuttingDown TimedOut Overheating Degraded Failed Updating",
             "ObcUsbMode: Host Device"},
            {"StorageFlags: Mounted AlmostFull Full NoCard Error",
             "PowerSavingFlags: AutoShutdown ModemAirShutdown LidarShutdown"},
            {"SetDateTime: secsSinceEpoch:uint64=0",
             "ComponentStatus: " + device + " status:enum(System.Status)=Unknown",
             "ComponentsStatus: components:vector<struct(System.ComponentStatus)>[32]",
             "HardwareTemperature: " + device + "=Unknown value:" + floatValue,
             "HardwareHumidity: " + device + "=Unknown value:" + floatValue,
             "HardwareTemperatures: temperatures:vector<struct(System.HardwareTemperature)>[10] "
             "humidities:vector<struct(System.HardwareHumidity)>[10]",
             "Storage: component:enum(Identification.Component)=Unknown flags:bitfield(System.StorageFlags) "
             "remainingCapacity:uint32=0 totalCapacity:uint32=0",
             "Storages: storages:vector<struct(System.Storage)>[10]",
             "Stats: totalFligthTime:uint32 totalArmingCount:uint32 totalCollisionsCount:uint32",
             "StandbyRequest: currentOBCTimeUs:uint64 currentUTCTimeS:uint32 timeToRespondMs:uint32",
             "Standby: currentOBCTimeUs:uint64 currentUTCTimeS:uint32 shutDownDelayMs:uint32",
             "TimeSync: offsetUs:int64 from:enum(Identification.Component)=Unknown "
             "to:enum(Identification.Component)=Unknown",
             "UsbConfig: mode:enum(System.ObcUsbMode)", "PowerSaving: flags:bitfield(System.PowerSavingFlags)",
             "ObcTimeSync: timesync:uint64"},
            {"1 SetDateTime System.SetDateTime", "2 HardwareTemperatures System.HardwareTemperatures",
             "3 Storage System.Storage", "4 Storages System.Storages", "5 GetStorages", "7 GetStats",
             "8 Stats System.Stats", "9 StandbyRequest System.StandbyRequest", "10 Standby System.Standby",
             "11 TimeSync System.TimeSync", "12 ComponentsStatus System.ComponentsStatus", "13 GetComponentsStatus",
             "14 ComponentStatus System.ComponentStatus", "15 UsbConfig System.UsbConfig",
             "16 SetPowerSaving System.PowerSaving", "17 ObcTimeSync System.ObcTimeSync"},
            {{"enum Status.Unknown", "Status of the component is not yet known."},
             {"enum Status.Booting", "Component is starting up."},
             {"enum Status.OK", "Component is operating normaly."},
             {"enum Status.ShuttingDown", "Component is shutting up."},
             {"enum Status.TimedOut", "Communication has been lost."},
             {"enum Status.Overheating", "Component is overheating."},
             {"enum Status.Degraded", "Component is in a degraded state."},
             {"enum Status.Failed", "Component has failed."},
             {"enum Status.Updating", "Component is updating."},
             {"enum ObcUsbMode.Host", "The OBC want to be the host on the internal usb hub."},
             {"enum ObcUsbMode.Device", "The OBC want to be a device on the internal usb hub."},
             {"bitfield PowerSavingFlags.AutoShutdown", "Drone auto shutdown after a while if not connected to a USB cable"},
             {"bitfield PowerSavingFlags.ModemAirShutdown", "Shutdown the air modem after a while if connected to a USB cable"},
             {"bitfield PowerSavingFlags.LidarShutdown", "Shutdown the lidar after a while if connected to a USB cable"},
             {"struct ComponentStatus", "The status of a component of the system."},
             {"struct ComponentsStatus", "The status of several components of the system."},
             {"struct Storage.remainingCapacity", capacity},
             {"struct Storage.totalCapacity", capacity},
             {"struct StandbyRequest.currentOBCTimeUs", obcTime},
             {"struct StandbyRequest.currentUTCTimeS", "The current UTC time, given in seconds [s] since epoch."},
             {"struct StandbyRequest.timeToRespondMs",
              "The time given for units to ACK or NACK the shutdown request (coming from the Avionics), given in "
              "milliseconds [ms]"},
             {"struct Standby.currentOBCTimeUs", obcTime},
             {"struct Standby.currentUTCTimeS", "The current UTC time, given in seconds [s]  seconds [s] since epoch."},
             {"struct Standby.shutDownDelayMs",
              "The drone goes to Standby within this time period, given in milliseconds [ms]"},
             {"struct TimeSync", "Structure used to send the time offset between two components"},
             {"struct TimeSync.offsetUs", "The time offset between the devices times [us]"}},
            {{"dependencies", QJsonArray{"Identification.json", "Qualified.json"}}}};
}

// The names are those of the definition text, not of the C++ classes: UHD, HDMI, LED, sdError and
// EV here are Uhd, Hdmi, Led, SdError and Ev in the camera tests. A name copied from one side to
// the other needs its case adapted.
DefinitionRow camera()
{
    // Shared by the free and the total capacity of the SD card.
    const QString kib = "Unit [KiB] (1 => 1024 bytes)";
    // A bitfield item is one bit wide unless a width follows: recordingStatus/4 takes bits 0 to 3,
    // which leaves bit 4 to videoFeedOn and bit 5 to hdmiError. Enum items count from 0, so
    // Recording is 1. The version marks decide the size of CameraState: 18 bytes for the unmarked
    // fields, 12 more from version 2 and one more from version 3. A message can be named
    // differently from its record, as ControlStatus, which carries DriverStatus, and
    // MissionCurrent, which carries FlightCount. Id 3 is not used.
    return {family<cam::CameraFamily>(), allKeys, 14, "Camera", "cam", 3,
            "Family for camera related data. Mainly used by Lumeris for mapping.",
            {"RecordingStatus: Idle Recording StartRecording StopRecording SavingImage", "ResolutionMode: UHD FHD",
             "RecCommand: TakeImage VideoStartCapture VideoStopCapture", "ControlStatus: Idle Recording sdError",
             "VideoOutputMode: HDMI Composite",
             "ExposureMode: LowIso Balanced LowExposure Manual ManuaIso ManualExposure",
             "WhiteBalanceMode: Auto Daylight Cloudy Undefined Tungsten LED",
             "ImageOrientation: Normal Rotated180Deg"},
            {"CameraStatus: recordingStatus/4(Camera.RecordingStatus) videoFeedOn hdmiError",
             "CameraErrors: genericError thermalError hdmiError sensorConnectionError"},
            {"VideoOffset: offsetUs:int64", "VideoFrameSync: index:uint32 time:uint64@2..", "CamPitch: camPitch:float",
             "EV: camEV:uint8", "RecCmd: recCmd:enum(Camera.RecCommand)", "UsbMassStorage: usbMassStorage:uint8",
             "CameraState: cameraOutputMode:enum(Camera.VideoOutputMode)@2.. exposureMode:enum(Camera.ExposureMode)@2.. "
             "cameraIso:uint16 cameraExposure:uint16 whiteBalance:enum(Camera.WhiteBalanceMode)@2.. "
             "sensorTemperature:int8@2.. socTemperature:int8@2.. cameraPitch:int8 cameraEv:struct(Camera.EV) "
             "status:bitfield(Camera.CameraStatus) errors:bitfield(Camera.CameraErrors)@3.. cameraRecordingTime:uint16 "
             "videoResolution:enum(Camera.ResolutionMode) sdFreeCapacity:uint32 sdTotalCapacity:uint32 "
             "sdRecTimeRemaining:uint32@2.. runStatus:uint8@2.. sdStatus:uint8@2.. "
             "imageOrientation:enum(Camera.ImageOrientation)@2..",
             "PayloadAnalog: time:uint32 mcuTemp:float currentServo:float currentCamera:float voltage5v:float "
             "voltage1v2:float voltageVbat:float",
             "LogEntry: datetime:uint32", "FlightCount: prefix:uint16",
             "DriverStatus: time:uint64 controlStatus:enum(Camera.ControlStatus)",
             "VideoResolution: videoResolution:enum(Camera.ResolutionMode)"},
            {"1 VideoOffset Camera.VideoOffset", "2 VideoFrameSync Camera.VideoFrameSync",
             "4 CameraState Camera.CameraState", "5 PayloadAnalog Camera.PayloadAnalog",
             "6 ControlStatus Camera.DriverStatus", "7 RecCommand Camera.RecCmd", "8 EV Camera.EV",
             "9 CamPitch Camera.CamPitch", "10 UsbMassStorage Camera.UsbMassStorage", "11 LogEntry Camera.LogEntry",
             "12 MissionCurrent Camera.FlightCount", "13 SetVideoResolution Camera.VideoResolution"},
            {{"struct VideoOffset", "Structure that contains offset between video and log times"},
             {"struct VideoOffset.offsetUs", "The time offset between log time and video time in [us]"},
             {"struct VideoFrameSync", "Structure that contains timestamp for a given frame"},
             {"struct VideoFrameSync.index", "The frame index"},
             {"struct VideoFrameSync.time", "Timestamp [us]"},
             {"struct CamPitch", "Structure that contains a camera pitch angle command"},
             {"struct CamPitch.camPitch", "The camera pitch angle"},
             {"struct EV", "Structure that contains an exposition value (EV)"},
             {"struct EV.camEV", "The camera EV value"},
             {"struct RecCmd", "Structure that contains an enum of recording commands"},
             {"struct RecCmd.recCmd", "The camera rec command"},
             {"struct UsbMassStorage", "Structure that an enable value for mass storage mode"},
             {"struct UsbMassStorage.usbMassStorage", "The camera usb mass storage control"},
             {"struct CameraState.cameraExposure", "exposure time [us]"},
             {"struct CameraState.socTemperature", "Temperature in deg C"},
             {"struct CameraState.cameraPitch", "Unit [deg]"},
             {"struct CameraState.cameraEv", "index of the EV table (0 to 12)"},
             {"struct CameraState.cameraRecordingTime", "Unit [s]"},
             {"struct CameraState.sdFreeCapacity", kib},
             {"struct CameraState.sdTotalCapacity", kib},
             {"struct CameraState.sdRecTimeRemaining", "Remaining record time in [s]"},
             {"struct CameraState.runStatus", "Xacti run status"},
             {"struct CameraState.sdStatus", "Xacti SD card status"},
             {"struct CameraState.imageOrientation", "Xacti image orientation status"},
             {"struct DriverStatus.time", "time [ms]"}},
            {{"dependencies", QJsonArray{"Identification.json", "Qualified.json"}}}};
}

// The alert types state their numbers in the definition, unlike the enums of the other rows, so
// their text is put together from a list of names and not typed by hand.
DefinitionRow safety()
{
    // Filled by the loop below with one "name=number" entry for each place in the name list.
    QStringList types;
    // The place in this list is the alert's number, from BatteryLow at 0 to UtLowLevelGel at 73.
    // The two empty strings hold the places 56 and 60; without the first, EscGateDriverFailed
    // would become 56 instead of 57 and the entries after it would shift too. A new alert goes at
    // the end or into an empty place, since anywhere else it renumbers what follows.
    const QStringList names = {
        "BatteryLow", "BatteryCommunication", "StorageSpaceSsdLow", "StorageSpaceCameraLow", "RovioConfidenceFlag",
        "LidarDataAvailable", "LidarConnectionIssue", "MotorOverheating", "MotorCommunication", "AvionicsLoggingError",
        "ObcLoggingError", "VioCamera0DeviceError", "VioCamera0CommunicationError", "VioCamera1DeviceError",
        "VioCamera1CommunicationError", "VioCamera2DeviceError", "VioCamera2CommunicationError",
        "StorageSpaceCameraNoCard", "StorageSpaceCameraError", "ArmingBlocked", "BatteryPermanentFailure",
        "CalibrationImuFcChanged", "CalibrationImuFcCommunicationError", "CalibrationImuFcError",
        "CalibrationImuFcFileError", "CalibrationImuFcSerialNumberMismatch", "CalibrationImuDsmChanged",
        "CalibrationImuDsmCommunicationError", "CalibrationImuDsmError", "CalibrationImuDsmFileError",
        "CalibrationImuDsmSerialNumberMismatch", "CalibrationImuVioChanged", "CalibrationImuVioCommunicationError",
        "CalibrationImuVioError", "CalibrationImuVioFileError", "CalibrationImuVioSerialNumberMismatch",
        "BatteryTemperatureLow", "BatteryTemperatureHigh", "BatteryLeverOpen", "AvionicsWakeUpFromCrash",
        "EthernetSwitchError", "EthernetSwitchObcPortError", "EthernetSwitchLidarPortError",
        "ObcLoggingStoppedNoSpace", "AltitudeEstimationError", "UsbHostConnected", "CarrierDsmImu1Error",
        "CarrierFcImu1Error", "VioImuError", "BatteryTemperatureSensorMismatch", "MotorFailedHealthCheck",
        "AmbientTemperatureLow", "AmbientTemperatureHigh", "LightingPanelError", "ArmingMotionDetected",
        "CameraError", "", "EscGateDriverFailed", "BarometerSaturated", "RadiationDoseRateAlarm", "",
        "RemoteIdError", "RadiationTimeout", "PayloadCommError", "BarometerTimeout", "StabilityAutomaticallyDisabled",
        "VioCamerasCalibrationsError", "CarrierDsmImu1InFlightError", "ReturnToSignalFailureDroneStuck",
        "ReturnToSignalFailureNoRecordedTrajectoryAvailable", "ReturnToSignalFailureStabilitySystemDisabled",
        "LowAirDensity", "ReachedAltitudeLimit", "UtLowLevelGel"};
    // BatteryCommunication gives "BatteryCommunication=1". An empty name gives a bare "=56", the
    // form of a value that has no name.
    for (int value = 0; value < names.size(); ++value)
        types.append(names[value] + "=" + QString::number(value));
    // Fifteen one-bit checks fill bits 0 to 14, "/1" is the nameless bit 15 and reserved takes the
    // remaining 16, 32 bits together. The nameless item has to stay, or reserved would begin at
    // bit 15. The two spaces around it separate it from its neighbours like any other item.
    const QString takeOff =
        "TakeOffChecksField: FlightStateNotAllowed FlightModeNotAllowed HelmdeckNotConnected EscOverheating "
        "EscCommFailure EscNotReady ComputerConnectedToUsb StateEstNotInitialized BatteryTimeout BatteryDamaged "
        "BatteryCriticallyCold BatteryLeverOpen ImuNotInitialized BaroNotCoherent RemoteIdFailure /1 reserved/16";
    // The type of both remaining times, that of the storage and that of the battery.
    const QString uint16Value = "struct(Qualified.Uint16Value)";
    // AlertField packs two enums into 16 bits: two bits for the criticality, which its four items
    // use up, so a fifth would not fit, and 14 for the type, enough for values up to 16383.
    // Messages 1 and 2 carry the same record, SetParameters, and differ in id and name alone. The
    // empty list before the dependencies says that nothing inside this definition has a comment;
    // the family's own comment is given further up.
    return {family<sfty::SafetyFamily>(), allKeys, 3, "Safety", "sfty", 1,
            "Data related to Safety if the system. This includes alerts, safety parameters and data, etc.",
            {"AlertType: " + types.join(' '), "AlertCriticality: Information Caution Warning Critical"},
            {"ParametersField: Bat0Percent Bat10Percent",
             "AlertField: criticality/2(Safety.AlertCriticality) type/14(Safety.AlertType)", takeOff},
            {"SetParameters: autoLandBatteryPercent:bitfield(Safety.ParametersField)",
             "Alerts: alerts:vector<bitfield(Safety.AlertField)>[32]",
             "RemainingStorage: component:enum(Identification.Component) remainingStorageTime:" + uint16Value,
             "Endurance: remainingBatteryTime:" + uint16Value
                 + " remainingStorage:vector<struct(Safety.RemainingStorage)>[10]",
             "TakeOffChecks: takeOffChecksFlags:bitfield(Safety.TakeOffChecksField)"},
            {"1 Parameters Safety.SetParameters", "2 SetParameters Safety.SetParameters", "3 Alerts Safety.Alerts",
             "4 Endurance Safety.Endurance", "5 TakeOffChecks Safety.TakeOffChecks"},
            {},
            {{"dependencies", QJsonArray{"Identification.json", "Communication.json"}}}};
}

// Several messages share one record: AvionicsFcImu1, VioImu and CameraImu carry an Imu, and
// AvionicsDsmImu1 carries one nested in ImuWithOrientation. A change to the fields of Imu
// therefore alters the layout of four messages.
DefinitionRow sensors()
{
    // A template for QString::arg: %1 takes the quantity and %2 the unit, so
    // covariance.arg("position", "m^2") ends in "unit [m^2]". The six letter pairs are the entries
    // on and above the diagonal of a 3x3 matrix, 3 + 2 + 1, which agrees with the size 6 of posCov
    // and velCov.
    const QString covariance =
        "Upper triangular part of the symmetrical %1 covariance matrix defined as NED frame (NN, NE, ND, EE, ED, DD), "
        "unit [%2]";
    // The family has neither enums nor bitfields. The missing keys and the two empty lists both
    // say so and must change together when the first enum is added. The Imu temperature is marked
    // @2.., so it is absent from the wire at versions 0 and 1. The covariances are plain float
    // arrays, each followed by a status field of its own. The sensor models stand in the comments
    // of the messages, not in that of the shared Imu struct.
    return {family<sens::SensorsFamily>(),
            {"comment", "dependencies", "id", "messages", "name", "prefix", "structs", "version"},
            18, "Sensors", "sens", 2,
            "Data related to the sensors. This family handles data read from the sensors.",
            {},
            {},
            {"Accel: accel:" + vector3 + " timestamp:uint64", "Gyro: gyro:" + vector3 + " timestamp:uint64",
             "Mag: mag:" + vector3 + " timestamp:uint64",
             "Baro: pressure:" + floatValue + " temperature:" + floatValue + " timestamp:uint64",
             "TimeOfFlight: range:struct(Qualified.Int16Value) rangeSigma:uint16 rangeStatus:uint8 timestamp:uint64",
             "Imu: accel:" + vector3 + " gyro:" + vector3 + " timestamp:uint64 temperature:float@2..",
             "ImuWithOrientation: imu:struct(Sensors.Imu) orientation:" + quaternion,
             "Gnss: pos:struct(Qualified.GeoPosition) posCov:array<float>[6] posCovStatus:bitfield(Qualified.Status) "
             "vel:" + vector3 + " velCov:array<float>[6] velCovStatus:bitfield(Qualified.Status) numSat:uint8=0 "
             "pDOP:float=0"},
            {"1 PayloadHighG Sensors.Accel", "2 TimeOfFlight Sensors.TimeOfFlight", "3 AvionicsFcImu1 Sensors.Imu",
             "4 AvionicsDsmImu1 Sensors.ImuWithOrientation", "5 VioImu Sensors.Imu", "6 CameraImu Sensors.Imu",
             "7 Baro Sensors.Baro", "8 Gnss Sensors.Gnss", "9 Mag Sensors.Mag"},
            {{"struct TimeOfFlight.range", "Distance measured in [mm]"},
             {"struct TimeOfFlight.rangeSigma", "Standard deviation of range in [mm]"},
             {"struct Imu", "The RAW IMU readings for a 6DOF sensor"},
             {"struct Imu.accel", "[m/s^2]"},
             {"struct Imu.gyro", "[rad/s]"},
             {"struct Imu.timestamp", "[us]"},
             {"struct Imu.temperature", "[degC]"},
             {"struct ImuWithOrientation",
              "The RAW IMU readings for a 6DOF sensor setup including optional orientation quaternion"},
             {"struct Gnss",
              "Gnss data structure combining position, velocity and their respective covariance matrices"},
             {"struct Gnss.pos", "pos is a geodetic position in the WGS-84 ellipsoid"},
             {"struct Gnss.posCov", covariance.arg("position", "m^2")},
             {"struct Gnss.vel", "Velocity in NED frame [m/s]"},
             {"struct Gnss.velCov", covariance.arg("velocity", "m^2/s^2")},
             {"struct Gnss.numSat", "Number of satellites"},
             {"struct Gnss.pDOP", "Position dilution of precision"},
             {"message AvionicsFcImu1", "Avionics FC IMU1 icm42688p"},
             {"message AvionicsDsmImu1", "Avionics DSM IMU1 icm42688p"},
             {"message VioImu", "VIO IMU icm42688p"},
             {"message CameraImu", "Camera IMU icm20602"}},
            {{"dependencies", QJsonArray{"Qualified.json"}}}};
}

// Attitude, Position, Velocity and the altitude and heading references carry records of the
// Qualified family directly, so the layouts of these five messages do not appear in this row's
// struct list.
DefinitionRow state()
{
    // The comment of both estimated odometry messages.
    const QString obcToAvionics = "From OBC to Avionics";
    // Each typed message ends in "(struct)", a mark that the other rows do not have. A comment
    // inside the type reference is listed as "message AltitudeReference.struct", a comment of the
    // message itself as "message EstimatedOdometryVio"; the two are different places in the text.
    // Ids 7, 8 and 10 ask for a reset and carry no record. The family is at version 0, so no field
    // has a version mark.
    return {family<st::StateFamily>(),
            {"comment", "dependencies", "id", "messages", "name", "prefix", "structs", "version"},
            1, "State", "st", 0,
            "Data related to the state of the robot. This is the main family to know the position of the drone and "
            "other high-level data.",
            {},
            {},
            {"Ambient: temperature:" + floatValue + " humidity:" + floatValue + " pressure:" + floatValue,
             "MapReference: position:" + vector3 + " quaternion:" + quaternion,
             "EstimatedOdometry: quaternionEstimate:" + quaternion + " positionEstimate:" + vector3
                 + " velocityEstimate:" + vector3 + " confidence:bool",
             "IsStatic: isStatic:bool"},
            {"1 Attitude Qualified.Orientation (struct)", "2 Position Qualified.Vector3 (struct)",
             "3 Velocity Qualified.Vector3 (struct)", "4 Ambient State.Ambient (struct)",
             "5 AltitudeReference Qualified.FloatValue (struct)", "6 HeadingReference Qualified.FloatValue (struct)",
             "7 ResetAltitudeReference", "8 ResetHeadingReference", "9 MapReference State.MapReference (struct)",
             "10 ResetMapReference", "11 EstimatedOdometryVio State.EstimatedOdometry (struct)",
             "12 EstimatedOdometryLvio State.EstimatedOdometry (struct)", "13 IsStatic State.IsStatic (struct)"},
            {{"struct Ambient.temperature", "Temperature in [deg C]"},
             {"struct Ambient.humidity", "Humidity in [%]"},
             {"struct Ambient.pressure", "Pressure in [Pascal]"},
             {"struct MapReference.position",
              "The position of the drone, in the reference system of the map, when the reference was reset [m]"},
             {"struct MapReference.quaternion",
              "The orientation of the drone, in the reference system of the map, when the reference was reset [m]. "
              "CAUTION: This is not the orientation of the map, it needs to be projected. Axes are x = front, "
              "y = left, z = up"},
             {"struct EstimatedOdometry",
              "Current estimated drone odometry calculated by the OBC and used by the Avionics to stabilize the drone"},
             {"struct EstimatedOdometry.quaternionEstimate", "Quaternion components, w, x, y, z"},
             {"struct EstimatedOdometry.positionEstimate", "X, Y and Z estimated local position component [m]"},
             {"struct EstimatedOdometry.velocityEstimate", "X, Y and Z estimated body velocity component [m/s]"},
             {"struct EstimatedOdometry.confidence", "Boolean flag to indicate if estimate can be trusted"},
             {"struct IsStatic.isStatic", "Boolean flag to indicate if the drone is static or not"},
             {"message AltitudeReference.struct", "Altitude reference [m]"},
             {"message HeadingReference.struct", "Heading reference [deg]"},
             {"message MapReference.struct",
              "Data about the position and the yaw of the drone when the reference was reset the last time"},
             {"message EstimatedOdometryVio", obcToAvionics},
             {"message EstimatedOdometryLvio", obcToAvionics}},
            {{"dependencies", QJsonArray{"Qualified.json"}}}};
}

// The version marks of Measure stand behind the sizes that the radiation tests expect: 26 bytes
// for a full serial number up to version 1, 36 at version 2 and 34 at version 3.
DefinitionRow radiation()
{
    // @2..2 limits sensorIsMoving and doseRateUnstable to version 2, while the fields marked @2..
    // stay, so a measure loses two bytes from version 2 to 3. The 8 of string[8] is the limit at
    // which a longer serial number is cut on the wire. The types named here all belong to this
    // family; the key list has no "dependencies", and the row ends after the comments.
    return {family<rad::RadiationFamily>(),
            {"bitfields", "comment", "id", "messages", "name", "prefix", "structs", "version"},
            20, "Radiation", "rad", 3, "Data related to the Mirion RDS-32 sensor.",
            {},
            {"SensorStatus: DoseAlarm RateAlarm DetectorFault Saturation Overflow NoExternalPower LowBattery "
             "InternalError"},
            {"Measure: timestamp:uint64 serialNumber:string[8] doseRate:float=0 sessionCumulativeDose:float=0 "
             "sensorStatus:bitfield(Radiation.SensorStatus) sessionMaxDoseRate:float=0@2.. "
             "lifetimeCumulativeDose:float=0@2.. sensorIsMoving:bool@2..2 doseRateUnstable:bool@2..2",
             "AlarmThreshold: enable:bool doseRateAlarmThreshold:float"},
            {"1 Measure Radiation.Measure", "2 GetAlarmThreshold", "3 AlarmThreshold Radiation.AlarmThreshold"},
            {{"bitfield SensorStatus", "Status given by the sensor"},
             {"struct Measure.timestamp", "[us]"},
             {"struct Measure.doseRate", "Unit [uSv/h]"},
             {"struct Measure.sessionCumulativeDose", "Unit [uSv]"},
             {"struct Measure.sessionMaxDoseRate", "Unit [uSv/h]"},
             {"struct Measure.lifetimeCumulativeDose", "Unit [uSv]"},
             {"struct Measure.sensorIsMoving", "True if the sensor was moving during acquisition."},
             {"struct Measure.doseRateUnstable", "True if the doseRate has not yet converged."},
             {"struct AlarmThreshold.enable", "True if the alarm check is activated"},
             {"struct AlarmThreshold.doseRateAlarmThreshold", "Unit [uSv/h]"}}};
}

// Two of the three structs are sent as messages. FrameInfos has no message of its own and travels
// only inside the frame.
DefinitionRow thermal()
{
    // 19200 is 160 * 120. With the image lines one after another, the pixel in row r and column c
    // has index r * 160 + c, so the last one, row 119 and column 159, has 19199. FrameInfos occurs
    // twice in a frame, first for the thermal camera and then for the main camera; the order
    // matters, because both have the same type and a swap would still decode.
    return {family<thm::ThermalFamily>(),
            {"comment", "id", "messages", "name", "prefix", "structs", "version"},
            21, "Thermal", "thm", 0,
            "Family for thermal camera related data. Used to save thermal data on the OBC.",
            {},
            {},
            {"FrameInfos: frameId:uint32 timestamp:uint64",
             "ThermalInfos: timestamp:uint64 error:uint16 status:uint32 housingTemp:float frameCounter:uint32",
             "ThermalFrame160x120: frameInfos:struct(Thermal.FrameInfos) cameraFrameInfos:struct(Thermal.FrameInfos) "
             "pixels:array<uint16>[19200]"},
            {"1 ThermalFrame160x120 Thermal.ThermalFrame160x120", "2 ThermalInfos Thermal.ThermalInfos"},
            {{"struct FrameInfos.timestamp", "[us]"},
             {"struct ThermalInfos.timestamp", "[us]"},
             {"struct ThermalInfos.housingTemp", "Temperature of the housing [degC]"},
             {"struct ThermalFrame160x120.frameInfos", "Thermal camera frame infos"},
             {"struct ThermalFrame160x120.cameraFrameInfos", "Corresponding main camera frame infos"},
             {"struct ThermalFrame160x120.pixels", "16-bits greyscale pixel data of a 160x120 frame, line per line"}}};
}

// The one row with an enum but no bitfields, so "enums" is in its key list and the second of the
// two item lists is empty.
DefinitionRow survey()
{
    // Used for the field poiCounter and for the message PoiCounter, which carry the same comment.
    const QString deprecated = "Deprecated, replaced with PointOfInterest::TakeSnapshot";
    // Id 2 is not used, so PoiCounter, the second message, has id 3. The lighting mode occurs in
    // the reported LightsState and in the LightsCmd that SetLights carries, and starts as Normal
    // in both; a new mode thus affects both directions.
    return {family<surv::SurveyFamily>(),
            {"comment", "enums", "id", "messages", "name", "prefix", "structs", "version"},
            11, "Survey", "surv", 1, "Data related to the data capturing part of the flight.",
            {"LightingMode: Normal Dust ObliqueL ObliqueR"},
            {},
            {"LightsState: lightingPower:uint8 mode:enum(Survey.LightingMode)=Normal", "PoiCounter: poiCounter:uint16",
             "Obstacles: distance:" + floatValue,
             "LightsCmd: powerIndex:uint8 mode:enum(Survey.LightingMode)=Normal dustMode:uint8"},
            {"1 LightsState Survey.LightsState", "3 PoiCounter Survey.PoiCounter", "4 Obstacles Survey.Obstacles",
             "5 SetLights Survey.LightsCmd"},
            {{"struct LightsState.lightingPower", "Unit [%]"},
             {"struct PoiCounter.poiCounter", deprecated},
             {"struct Obstacles.distance", "Distance to obstacle [m]"},
             {"struct LightsCmd.powerIndex", "power setting index - normal 0-5 | dust 0-4"},
             {"message PoiCounter", deprecated}}};
}

} // namespace

// Runs one and the same check over all the rows. A further family needs a row function above and a
// place in this list, or its text stays unchecked.
TEST(RobotStateFamilyDefinitions, TextHoldsTheFamilyContent)
{
    // The rows are built when the test runs, not as constants at file scope. The braced list lives
    // until the loop ends, so the reference to each row stays valid.
    for (const DefinitionRow& row : {system(), camera(), safety(), sensors(), state(), radiation(), thermal(), survey()})
        checkDefinition(row);
}

// Looks at the JSON objects themselves for details that the short row notation hides or leaves
// out. Whole objects are compared, so an added key fails just like a missing one. The local
// objects named safety, camera and thermal hide the row functions of the same names inside this
// test.
TEST(RobotStateFamilyDefinitions, ReservedPositionsAndIneffectiveKeys)
{
    // AlertType's reserved values stand as bare values; TakeOffChecksField's
    // bit 15 as a one-bit item without a name.
    const QJsonObject safety = definitionOf(sfty::SafetyFamily());
    // AlertType is the first enum of the family. QJsonArray::at gives an undefined value past the
    // end and toObject makes an empty object of it, so a wrong index ends in a failed comparison,
    // not in a crash.
    const QJsonArray types = safety.value("enums").toArray().at(0).toObject().value("items").toArray();
    // 56 and 60 are the places of the two empty names in safety(). The object has its number but
    // no "name" key, not a name that is empty.
    EXPECT_EQ(types.at(56).toObject(), QJsonObject({{"value", 56}}));
    EXPECT_EQ(types.at(60).toObject(), QJsonObject({{"value", 60}}));
    // TakeOffChecksField is the third bitfield, after ParametersField and AlertField; another
    // bitfield put before it would move this index.
    const QJsonArray checks = safety.value("bitfields").toArray().at(2).toObject().value("items").toArray();
    // Fifteen one-bit items come first, so index 15 is also bit 15. That holds because none of
    // them is wider than one bit.
    EXPECT_EQ(checks.at(15).toObject(), QJsonObject({{"bits", 1}}));

    // The camera's hdmiError item keeps "versionMax": 2.
    const QJsonObject camera = definitionOf(cam::CameraFamily());
    // CameraStatus is the first bitfield, with recordingStatus, videoFeedOn and hdmiError as its
    // items 0 to 2. Here the index is not the bit: hdmiError is item 2 but bit 5, since
    // recordingStatus is four bits wide.
    const QJsonArray status = camera.value("bitfields").toArray().at(0).toObject().value("items").toArray();
    // The camera row does not show this key, so the comparison here is what notices its loss. The
    // camera tests send the flag at version 3 and still read it back.
    EXPECT_EQ(status.at(2).toObject(), QJsonObject({{"name", "hdmiError"}, {"versionMax", 2}}));
    // The reference names the enum and its family apart; the rows shorten it to
    // "(Camera.RecordingStatus)".
    EXPECT_EQ(status.at(0).toObject().value("enum").toObject(),
              QJsonObject({{"enum", "RecordingStatus"}, {"family", "Camera"}}));

    // The thermal array element is a "field" object with a type only.
    const QJsonObject thermal = definitionOf(thm::ThermalFamily());
    // Third struct, ThermalFrame160x120, and its third field, after the two frame infos.
    const QJsonObject pixels =
        thermal.value("structs").toArray().at(2).toObject().value("fields").toArray().at(2).toObject();
    // The row writes the same field as pixels:array<uint16>[19200]: the element type comes from
    // "field" and the number from "size".
    EXPECT_EQ(pixels, QJsonObject({{"comment", "16-bits greyscale pixel data of a 160x120 frame, line per line"},
                                   {"field", QJsonObject({{"type", "uint16"}})},
                                   {"name", "pixels"},
                                   {"size", 19200},
                                   {"type", "array"}}));
}

// Holds the hash that an instance of each family reports. The camera and radiation tests compare
// the same numbers, 0xCD03 and 0xFFDB, with the static Hash of the class, so a new value for
// either family has to be entered in both places.
TEST(RobotStateFamilyDefinitions, Hashes)
{
    EXPECT_EQ(sys::SystemFamily().familyHash(), 0x5E44);
    EXPECT_EQ(cam::CameraFamily().familyHash(), 0xCD03);
    EXPECT_EQ(sfty::SafetyFamily().familyHash(), 0xFF91);
    EXPECT_EQ(sens::SensorsFamily().familyHash(), 0xFF83);
    EXPECT_EQ(st::StateFamily().familyHash(), 0xFFE1);
    EXPECT_EQ(rad::RadiationFamily().familyHash(), 0xFFDB);
    EXPECT_EQ(thm::ThermalFamily().familyHash(), 0xFF95);
    EXPECT_EQ(surv::SurveyFamily().familyHash(), 0x123B);
}
