#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <robot/Samples.h>

#include <scenedata/TimeData.h>

#include <units/Radiation.h>
#include <units/Time.h>

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QPair>

namespace korv {

/// The radiation a drone logged during a flight as a three-column table for
/// the flight view's chart, with point and interval queries in video time
/// (seconds of the video player; log time = video time + the video offset).
///
/// - Columns (display role only): 0 the record's video time in seconds,
///   1 its dose rate in the dose-rate display unit raised to at least 0.001
///   (the chart's axis is logarithmic), 2 its accumulated dose in the dose
///   display unit. The display units follow `MeasurementSystemModel`; a unit
///   change rescales every cell (`dataChanged`) and recomputes the bounds.
/// - Bounds (minTime, maxTime, minDoseRate, maxDoseRate) are computed on Qt's
///   global thread pool over a copy of the series that shares its storage,
///   and delivered through a `QFutureWatcher`; only the latest computation
///   reports, and a model destroyed meanwhile drops the result. The bounds of
///   a series of one record are those of a default record (0), the times
///   offset by the video offset: the searches need two records.
/// - `doseRateChanged` announces all four bounds (it is emitted for a change
///   of the times too); `timeChanged` is declared for QML and never emitted.
/// - The series is the robot's and must outlive the model's use of it; a
///   second `setRadiationData` resets the table.
///
/// GUI thread only, but for the bounds computation.
class LUMERISMODEL_EXPORT RadiationChartModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(double minTime READ minTime NOTIFY timeChanged)
    Q_PROPERTY(double maxTime READ maxTime NOTIFY timeChanged)
    Q_PROPERTY(double minDoseRate READ minDoseRate NOTIFY doseRateChanged)
    Q_PROPERTY(double maxDoseRate READ maxDoseRate NOTIFY doseRateChanged)
    Q_PROPERTY(QString doseRateUnit READ doseRateUnit NOTIFY unitChanged)
    Q_PROPERTY(QString doseUnit READ doseUnit NOTIFY unitChanged)
    Q_PROPERTY(QString timeUnit READ timeUnit NOTIFY unitChanged)
    Q_PROPERTY(double timeAxisInterval READ timeAxisInterval NOTIFY unitChanged)

public:
    /// The bounds of one computation, in this order.
    struct MinMaxResult
    {
        double minDoseRate = 0.0;
        double maxDoseRate = 0.0;
        double minTime = 0.0;
        double maxTime = 0.0;
    };

    /// The lowest value of column 1.
    static constexpr double MinimumShownDoseRate = 0.001;

    explicit RadiationChartModel(QObject* parent = nullptr);
    ~RadiationChartModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    double minTime() const;
    double maxTime() const;
    double minDoseRate() const;
    double maxDoseRate() const;
    QString doseRateUnit() const;
    QString doseUnit() const;
    QString timeUnit() const;
    double timeAxisInterval() const;

    /// Shows a series (not owned; a `TimeVector`) with the log time at video
    /// time zero.
    void setRadiationData(const TimeData<RadiationLevel>* data, const Time& videoOffset);
    /// The record interpolated at a log time (see `TimeData::interpolatedAt`);
    /// a default record without series.
    RadiationLevel dataAtTime(const Time& logTime) const;

    /// The lowest and highest dose rate of the series in the unit (the
    /// default record's value where no record qualifies).
    static QPair<double, double> minMaxDoseRate(const TimeVector<RadiationLevel>& series,
                                                const Unit<RadiationDoseRateDimension>* unit);
    /// The earliest and latest time stamp in seconds, minus the offset.
    static QPair<double, double> minMaxTime(const TimeVector<RadiationLevel>& series, double offsetSec);

    /// Store a pair of bounds; each emits `doseRateChanged` when either value
    /// differs (a NaN always differs).
    void setDoseRate(const QPair<double, double>& bounds);
    void setTime(const QPair<double, double>& bounds);

    Q_INVOKABLE double doseRateAtTime(double timeSecVideo) const;
    Q_INVOKABLE double accumulatedDoseAtTime(double timeSecVideo) const;
    /// The dose received between two video times, as an absolute value.
    Q_INVOKABLE double cumulatedRadiationDose(double timeSecVideoMin, double timeSecVideoMax) const;
    /// The lowest dose rate between two video times, as an absolute value.
    Q_INVOKABLE double minRadiationDose(double timeSecVideoMin, double timeSecVideoMax) const;
    /// The highest dose rate between two video times, as an absolute value.
    Q_INVOKABLE double maxRadiationDose(double timeSecVideoMin, double timeSecVideoMax) const;
    Q_INVOKABLE double logTimeToVideoTime(double time) const;

signals:
    void unitChanged();
    void boundsChanged();
    void doseRateChanged();
    void timeChanged();

protected slots:
    void onUnitChanged();
    void onBoundsChanged();
    void onMinMaxResult();

private:
    Time videoToLogTime(double timeSecVideo) const;
    /// Stores a pair of bounds and emits `doseRateChanged` when either differs.
    void storeBounds(double& low, double& high, const QPair<double, double>& bounds);
    bool hasRecords() const;

    const TimeData<RadiationLevel>* m_series = nullptr;
    Time m_videoOffset;
    const Unit<RadiationDoseRateDimension>* m_doseRateUnit = uSvh;
    const Unit<RadiationDoseDimension>* m_doseUnit = uSv;
    const Unit<TimeDimension>* m_timeUnit = sec;
    double m_minDoseRate = 0.0;
    double m_maxDoseRate = 0.0;
    double m_minTime = 0.0;
    double m_maxTime = 0.0;
    QFutureWatcher<MinMaxResult> m_watcher;
};

} // namespace korv
