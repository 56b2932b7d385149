#pragma once

#include <robot/IRobot.h>
#include <robot/robot_export.h>

namespace korv {

/// The robot data model: one per connected drone or opened flight. The feeds
/// write it through the `edit` accessors, the views read it through `IRobot`.
///
/// - Every `edit` accessor returns the robot's own part, never null; what is
///   written through it shows at once in the matching `IRobot` getter.
/// - Series are `TimeVector`s: `append` adds at the end, nothing sorts.
/// - Defaults: empty series, a default `FlightInfo`, `Statistics` and
///   radiation sensor (type 0), an `Unknown` identification, an incomplete
///   logbook, invalid video and thermal offsets, no radiation, no thermal
///   range (0 to 65535).
/// - `copy` gives an independent robot without parent holding equal values:
///   series share their storage with the source until either side changes
///   (Qt's implicit sharing, whose counts are atomic), so changing one never
///   shows in the other. Connections to the storages or the logbook are not
///   copied.
/// - Threads: see `IRobot`. Nothing is locked; the robot is written on the
///   thread it belongs to.
class ROBOT_EXPORT Robot : public IRobot
{
    Q_OBJECT
public:
    explicit Robot(QObject* parent = nullptr);
    ~Robot() override;

    const FlightInfo* flight() const override;
    const Identification* identification() const override;
    const Statistics* statistics() const override;
    const Storages* storages() const override;
    const State* state() const override;
    const TimeData<Position>* position() const override;
    const References* references() const override;
    const CameraState* cameraState() const override;
    const TimeData<Position>* cameraPosition() const override;
    const TimeData<CameraRange>* cameraRange() const override;
    const TimeData<Imu>* cameraImu() const override;
    const TimeData<VideoSync>* videoSync() const override;
    const TimeData<VideoFrame>* thermalFrames() const override;
    const TimeData<ThermalFrameInfo>* thermalFramesInfo() const override;
    bool hasThermalMinMax() const override;
    quint16 thermalVideoMin() const override;
    quint16 thermalVideoMax() const override;
    Time videoOffset() const override;
    Time thermalOffset() const override;
    const TimeData<TimeStamped>* pointsOfInterest() const override;
    const RadiationSensor* radiationSensor() const override;
    const TimeData<RadiationLevel>* radiationLevel() const override;
    bool hasRadiation() const override;
    /// The accumulated dose of the last valid radiation sample; an invalid
    /// dose when there is none.
    RadiationDose cumulatedRadiationDose() const override;

    /// The dose received between two log times: the accumulated dose of the
    /// last valid record inside the window (ends included) minus that of the
    /// first valid one, in the first one's unit (a valid 0 with a single
    /// valid record). Ends given in either order are taken in time order. An
    /// invalid dose (value 0) when the window holds no valid record.
    static RadiationDose cumulatedRadiationDose(const TimeData<RadiationLevel>& levels, const Time& start,
                                                const Time& end);
    /// The valid record of lowest dose rate inside the window (ends included,
    /// in either order); on equal rates the later record. A default record
    /// when the window holds no valid record.
    static RadiationLevel minRadiationDose(const TimeData<RadiationLevel>& levels, const Time& start,
                                           const Time& end);
    /// The valid record of highest dose rate inside the window, as
    /// `minRadiationDose`.
    static RadiationLevel maxRadiationDose(const TimeData<RadiationLevel>& levels, const Time& start,
                                           const Time& end);
    const FlightLogbook* flightLogbook() const override;
    Robot* copy() const override;

    FlightInfo* editFlight();
    Identification* editIdentification();
    Statistics* editStatistics();
    Storages* editStorages();
    State* editState();
    /// The drone's pose series, which the flight's trajectory fills.
    TimeVector<Position>* editPosition();
    References* editReferences();
    CameraState* editCameraState();
    TimeVector<Imu>* editCameraImu();
    TimeVector<CameraRange>* editCameraRange();
    TimeVector<VideoSync>* editVideoSync();
    TimeVector<VideoFrame>* editThermalFrames();
    /// The per-frame range of the thermal video, which the flight's thermal
    /// metadata file fills.
    TimeVector<ThermalFrameInfo>* editThermalFramesInfo();
    TimeVector<TimeStamped>* editPointsOfInterest();
    RadiationSensor* editRadiationSensor();
    TimeVector<RadiationLevel>* editRadiationLevel();
    FlightLogbook* editFlightLogbook();

    void setVideoOffset(const Time& offset);
    void setHasRadiation(bool hasRadiation);

    /// Rebuilds the camera's pose series (`cameraPosition`) from the drone's
    /// pose series (`position`) and the camera's place on the drone:
    ///
    /// - the place c is `DroneSpec::cameraPositionOnRobot` of the drone model
    ///   of the identification's robot type (`DroneSpecDatabase::get`);
    ///   a type without a model entry (`Unknown`, `Tarvo1`) puts the camera at the
    ///   drone's own position (c = 0);
    /// - each drone sample (time t, position x, orientation q) gives one
    ///   camera sample (t, x + q rotating c, q), in the same order.
    ///
    /// Call it once the poses and the identification are loaded, and again
    /// when either changes; the camera series stays as it was until then. It
    /// may run on a loading worker (the drone model table is safe to build
    /// from any thread).
    void updateCameraPositionSource();

    /// Measures the thermal video's range from `thermalFramesInfo`: the
    /// lowest `min` and the highest `max` of its records. With no record the
    /// range goes back to its default (0 to 65535, not measured); otherwise
    /// `hasThermalMinMax` becomes true.
    void computeThermalVideoMinMax();

private:
    FlightInfo m_flight;
    Identification m_identification;
    Statistics m_statistics;
    Storages m_storages;
    State m_state;
    TimeVector<Position> m_position;
    References m_references;
    CameraState m_cameraState;
    TimeVector<Position> m_cameraPosition;
    TimeVector<CameraRange> m_cameraRange;
    TimeVector<Imu> m_cameraImu;
    TimeVector<VideoSync> m_videoSync;
    TimeVector<VideoFrame> m_thermalFrames;
    TimeVector<ThermalFrameInfo> m_thermalFramesInfo;
    bool m_hasThermalMinMax = false;
    quint16 m_thermalVideoMin = 0;
    quint16 m_thermalVideoMax = 65535;
    Time m_videoOffset;
    Time m_thermalOffset;
    TimeVector<TimeStamped> m_pointsOfInterest;
    RadiationSensor m_radiationSensor;
    TimeVector<RadiationLevel> m_radiationLevel;
    bool m_hasRadiation = false;
    FlightLogbook m_flightLogbook;
};

} // namespace korv
