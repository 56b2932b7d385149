#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <lumerismodel/RadiationChartModel.h>
#include <lumerismodel/StorageModel.h>

#include <dronespec/DroneSpecType.h>
#include <robot/IRobot.h>
#include <scenedata/TimeData.h>
#include <unitsview/MeasurementModel.h>
#include <unitsview/MetricImperialModel.h>
#include <unitsview/RadiationDoseModel.h>
#include <unitsview/RadiationDoseRateModel.h>
#include <unitsview/SimpleMeasurementModel.h>

#include <units/Angle.h>
#include <units/Length.h>
#include <units/Time.h>

#include <QObject>
#include <QQuaternion>
#include <QVector3D>

namespace korv {

/// One drone for QML: the drone of an opened flight (whose values at the
/// current video time `fetchData` republishes) or a connected drone (its
/// identity, versions, storages and statistics).
///
/// - The child models are made by the constructor, children of this model,
///   and never replaced: camera distance (cm or in), camera pitch (deg), the
///   camera position's x, y, z and norm (m or ft, one decimal), total flight
///   duration (sec), camera heading (deg, whole degrees), dose rate and dose,
///   the radiation chart, the sensor's thresholds, the two storages.
/// - Every value model emits `valueChanged` only when its measurement
///   changes. The thermal range, the camera pose and the reference pose have
///   no signals: readers take them right after `fetchData`.
/// - Log time = video time + the robot's video offset, valid only when both
///   are (the units library's sum).
/// - The robot is not owned and must outlive its use here; a null robot
///   keeps the last values.
///
/// GUI thread only.
class LUMERISMODEL_EXPORT RobotModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::MeasurementModelBase* cameraDistance READ cameraDistance CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* cameraPitchDeg READ cameraPitch CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* cameraPositionX READ cameraPositionX CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* cameraPositionY READ cameraPositionY CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* cameraPositionZ READ cameraPositionZ CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* cameraPositionNorm READ cameraPositionNorm CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* cameraHeadingDeg READ cameraHeading CONSTANT)
    Q_PROPERTY(bool radiationAvailable READ radiationAvailable NOTIFY radiationAvailableChanged)
    Q_PROPERTY(korv::MeasurementModelBase* radiationDoseRate READ radiationDoseRate CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* radiationDose READ radiationDose CONSTANT)
    Q_PROPERTY(korv::RadiationChartModel* radiationModel READ radiationModel CONSTANT)
    Q_PROPERTY(QString robotId READ robotId NOTIFY robotIdChanged)
    Q_PROPERTY(korv::DroneSpecType::Type robotType READ robotType NOTIFY robotTypeChanged)
    Q_PROPERTY(QString radiationSensorType READ radiationSensorType NOTIFY robotIdChanged)
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString obcVersion READ obcVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString avionicsVersion READ avionicsVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(korv::MeasurementModelBase* radiationSensorMin READ radiationSensorMin CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* radiationSensorMax READ radiationSensorMax CONSTANT)
    Q_PROPERTY(korv::StorageModel* obcStorage READ obcStorage CONSTANT)
    Q_PROPERTY(korv::StorageModel* cameraStorage READ cameraStorage CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* totalFlightDuration READ totalFlightDuration CONSTANT)
    Q_PROPERTY(qulonglong totalFlightCount READ totalFlightCount CONSTANT)

public:
    /// How `sampleAt` picks a record for a time.
    enum SampleMode {
        Nearest = 0, ///< the nearer of the records around the time; the later on a tie
        Earlier = 1, ///< the record at or before the time
        Later = 2,   ///< the record at or after the time
    };

    explicit RobotModel(QObject* parent = nullptr);
    ~RobotModel() override;

    /// The record of a series for a time: an empty series, or a time outside
    /// the series on the side the mode cannot answer (before the first record
    /// for `Earlier`, after the last for `Later`), gives a default record, as
    /// does any mode value but 0, 1 and 2. Inside the span a bisection finds
    /// the records lo and hi around the time; a time on a record's stamp
    /// closes on that record, except on the last stamp, where lo is the
    /// record before it. Logarithmic in the series' length.
    template <typename T>
    static T sampleAt(const TimeData<T>& series, const Time& t, int mode)
    {
        switch (mode) {
        case Nearest:
            return series.valueAt(t, TimeData<T>::Nearest);
        case Earlier:
            return series.valueAt(t, TimeData<T>::Lower);
        case Later:
            return series.valueAt(t, TimeData<T>::Upper);
        default:
            return T();
        }
    }

    IRobot* robot() const;

    bool radiationAvailable() const;
    QString robotId() const;
    DroneSpecType::Type robotType() const;
    QString radiationSensorType() const;
    QString firmwareVersion() const;
    QString obcVersion() const;
    QString avionicsVersion() const;

    MeasurementModel<LengthDimension>* cameraDistance() const;
    MeasurementModel<LengthDimension>* cameraPositionX() const;
    MeasurementModel<LengthDimension>* cameraPositionY() const;
    MeasurementModel<LengthDimension>* cameraPositionZ() const;
    MeasurementModel<LengthDimension>* cameraPositionNorm() const;
    MeasurementModel<AngleDimension>* cameraPitch() const;
    MeasurementModel<AngleDimension>* cameraHeading() const;
    MeasurementModel<TimeDimension>* totalFlightDuration() const;
    MeasurementModel<RadiationDoseDimension>* radiationDose() const;
    MeasurementModel<RadiationDoseRateDimension>* radiationDoseRate() const;
    MeasurementModel<RadiationDoseRateDimension>* radiationSensorMin() const;
    MeasurementModel<RadiationDoseRateDimension>* radiationSensorMax() const;
    quint64 totalFlightCount() const;
    StorageModel* obcStorage() const;
    StorageModel* cameraStorage() const;
    RadiationChartModel* radiationModel() const;

    QVector3D cameraPosition() const;
    QQuaternion cameraOrientation() const;
    QVector3D positionReference() const;
    QQuaternion orientationReference() const;
    bool hasThermalMinMax() const;
    quint16 thermalMin() const;
    quint16 thermalMax() const;
    quint16 thermalVideoMin() const;
    quint16 thermalVideoMax() const;

    /// The log time of a video time: the video offset added (in the time's
    /// unit); the time itself without robot.
    Time toLogTime(const Time& videoTime) const;
    /// The video time of a log time: the video offset taken away.
    Time fromLogTime(const Time& logTime) const;

public slots:
    /// Follows another robot (not owned). The same robot again does nothing;
    /// otherwise the identity signals are emitted, the chart, thresholds,
    /// storages and statistics are taken from a non-null robot, and
    /// `radiationAvailableChanged` is emitted in every case.
    void setRobot(korv::IRobot* robot);
    /// Republishes the values at a video time; false, changing nothing,
    /// without robot.
    bool fetchData(const korv::Time& currentVideoTime);

signals:
    void robotIdChanged();
    void robotTypeChanged();
    void radiationAvailableChanged();
    void firmwareVersionChanged();

private:
    IRobot* m_robot = nullptr;
    MetricImperialModel<LengthDimension>* m_cameraDistance;
    SimpleMeasurementModel<AngleDimension>* m_cameraPitch;
    MetricImperialModel<LengthDimension>* m_cameraPositionX;
    MetricImperialModel<LengthDimension>* m_cameraPositionY;
    MetricImperialModel<LengthDimension>* m_cameraPositionZ;
    MetricImperialModel<LengthDimension>* m_cameraPositionNorm;
    MetricImperialModel<TimeDimension>* m_totalFlightDuration;
    quint64 m_totalFlightCount = 0;
    SimpleMeasurementModel<AngleDimension>* m_cameraHeading;
    RadiationDoseRateModel* m_radiationDoseRate;
    RadiationDoseModel* m_radiationDose;
    RadiationChartModel* m_radiationModel;
    RadiationDoseRateModel* m_radiationSensorMin;
    RadiationDoseRateModel* m_radiationSensorMax;
    StorageModel* m_obcStorage;
    StorageModel* m_cameraStorage;
    QVector3D m_cameraPosition;
    QQuaternion m_cameraOrientation;
    QVector3D m_positionReference;
    QQuaternion m_orientationReference;
    bool m_hasThermalMinMax = false;
    quint16 m_thermalMin = 0;
    quint16 m_thermalMax = 65535;
    quint16 m_thermalVideoMin = 0;
    quint16 m_thermalVideoMax = 65535;
};

} // namespace korv
