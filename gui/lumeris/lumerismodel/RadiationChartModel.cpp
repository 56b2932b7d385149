/*
 * Serves a series of radiation records to a chart as a table and answers point and interval
 * queries on it in the current display units. setRadiationData installs the series and emits
 * boundsChanged, whose slot starts a search for the lowest and highest values on a pool thread;
 * the future watcher brings the result back to onMinMaxResult, which stores it through setDoseRate
 * and setTime. A change of display unit enters at onUnitChanged and takes the same path. Cells and
 * queries read the series directly, while the bounds keep the values of the last finished search
 * until a new one arrives.
 */
#include "RadiationChartModel.h"

#include "ValueChange_p.h"

#include <robot/Robot.h>
#include <unitsview/MeasurementSystemModel.h>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace korv {

namespace {

constexpr double TimeAxisInterval = 60.0;
// The searches for a highest value start from the smallest positive normal
// double, so a series of zeros keeps the default record's value.
constexpr double HighestSearchStart = std::numeric_limits<double>::min();
constexpr double LowestSearchStart = std::numeric_limits<double>::max();

// The lowest and highest key over the series, each search keeping the last
// record that ties; a search that keeps no record answers the default
// record's key. A series of fewer than two records keeps none.
template <typename Key>
QPair<double, double> minMaxOf(const TimeVector<RadiationLevel>& series, Key key)
{
    // Both start as default records, so the return below needs no special case when nothing was
    // kept.
    RadiationLevel lowest;
    RadiationLevel highest;
    if (series.size() >= 2) {
        double low = LowestSearchStart;
        double high = HighestSearchStart;
        for (const RadiationLevel& level : series) {
            const double value = key(level);
            // A NaN fails both comparisons, so such a record is never kept. The two tests are
            // independent because one record can be both: for 5, 3, 8 the first record sets both,
            // then 3 becomes the lowest and 8 the highest.
            if (value <= low) {
                low = value;
                lowest = level;
            }
            if (value >= high) {
                high = value;
                highest = level;
            }
        }
    }
    return {key(lowest), key(highest)};
}

RadiationLevel blend(const RadiationLevel& a, const RadiationLevel& b, double f)
{
    const auto mix = [f](const auto& x, const auto& y) {
        using M = std::decay_t<decltype(x)>;
        return M((1.0 - f) * x.value() + f * y.value(x.unit()), x.unit(), x.isValid() && y.isValid());
    };
    return RadiationLevel(mix(a.timeStamp(), b.timeStamp()), mix(a.doseRate(), b.doseRate()),
                          mix(a.accumulatedDose(), b.accumulatedDose()));
}

} // namespace

// Both unit signals lead to the same slot, and the direct call at the end picks up units that
// already differ from the member defaults. There is no series yet, so that call starts no search.
RadiationChartModel::RadiationChartModel(QObject* parent) : QAbstractTableModel(parent)
{
    connect(this, &RadiationChartModel::boundsChanged, this, &RadiationChartModel::onBoundsChanged);
    connect(&m_watcher, &QFutureWatcher<MinMaxResult>::finished, this, &RadiationChartModel::onMinMaxResult);
    MeasurementSystemModel* units = MeasurementSystemModel::instance();
    connect(units, &MeasurementSystemModel::radiationDoseRateUnitChanged, this, &RadiationChartModel::onUnitChanged);
    connect(units, &MeasurementSystemModel::radiationDoseUnitChanged, this, &RadiationChartModel::onUnitChanged);
    onUnitChanged();
}

RadiationChartModel::~RadiationChartModel() = default;

int RadiationChartModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_series)
        return 0;
    return m_series->size();
}

int RadiationChartModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant RadiationChartModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_series || index.parent().isValid() || index.row() < 0
        || index.row() >= m_series->size())
        return {};
    const RadiationLevel level = m_series->at(index.row());
    switch (index.column()) {
    case 0:
        // A log time of 130 s with an offset of 100 s is shown as video time 30 s.
        return level.timeStamp().value(sec) - m_videoOffset.value(sec);
    case 1:
        // Only the cell is raised: a rate of 0.0002 shows as 0.001 here, while doseRateAtTime and
        // the bounds can still give 0.0002.
        return std::max(level.doseRate().value(m_doseRateUnit), MinimumShownDoseRate);
    case 2:
        return level.accumulatedDose().value(m_doseUnit);
    default:
        return {};
    }
}

double RadiationChartModel::minTime() const { return m_minTime; }
double RadiationChartModel::maxTime() const { return m_maxTime; }
double RadiationChartModel::minDoseRate() const { return m_minDoseRate; }
double RadiationChartModel::maxDoseRate() const { return m_maxDoseRate; }
QString RadiationChartModel::doseRateUnit() const { return m_doseRateUnit->symbol(); }
QString RadiationChartModel::doseUnit() const { return m_doseUnit->symbol(); }
QString RadiationChartModel::timeUnit() const { return m_timeUnit->symbol(); }
double RadiationChartModel::timeAxisInterval() const { return TimeAxisInterval; }

void RadiationChartModel::setRadiationData(const TimeData<RadiationLevel>* data, const Time& videoOffset)
{
    if (m_series) {
        // A new series replaces the rows shown.
        beginResetModel();
        m_series = data;
        m_videoOffset = videoOffset;
        endResetModel();
    } else {
        // Going from no series to one is announced as inserted rows, 0 to 9 for ten records. An
        // empty series has no valid row range to announce, so it is stored without row signals.
        const bool rows = data && !data->isEmpty();
        if (rows)
            beginInsertRows(QModelIndex(), 0, data->size() - 1);
        // The pointer changes between the begin and end calls because rowCount reads it: views
        // must find the old count before and the new one after.
        m_series = data;
        m_videoOffset = videoOffset;
        if (rows)
            endInsertRows();
    }
    // The offset must be stored by now, because the slot of boundsChanged copies it for the
    // worker.
    if (m_series) {
        emit boundsChanged();
        emit unitChanged();
    }
}

RadiationLevel RadiationChartModel::dataAtTime(const Time& logTime) const
{
    if (!m_series)
        return RadiationLevel();
    return m_series->interpolatedAt(logTime, blend);
}

QPair<double, double> RadiationChartModel::minMaxDoseRate(const TimeVector<RadiationLevel>& series,
                                                          const Unit<RadiationDoseRateDimension>* unit)
{
    return minMaxOf(series, [unit](const RadiationLevel& level) { return level.doseRate().value(unit); });
}

QPair<double, double> RadiationChartModel::minMaxTime(const TimeVector<RadiationLevel>& series, double offsetSec)
{
    // The offset is subtracted from whatever the search returns, so with an offset of 100 a
    // default record's 0 becomes -100 for both bounds.
    const QPair<double, double> times =
        minMaxOf(series, [](const RadiationLevel& level) { return level.timeStamp().value(sec); });
    return {times.first - offsetSec, times.second - offsetSec};
}

void RadiationChartModel::setDoseRate(const QPair<double, double>& bounds)
{
    storeBounds(m_minDoseRate, m_maxDoseRate, bounds);
}

void RadiationChartModel::setTime(const QPair<double, double>& bounds)
{
    storeBounds(m_minTime, m_maxTime, bounds);
}

void RadiationChartModel::storeBounds(double& low, double& high, const QPair<double, double>& bounds)
{
    // An unchanged pair causes no signal. When one value differs, both are written before the
    // signal, so a reader never sees half of a new pair.
    if (!ValueChange::differs(low, bounds.first) && !ValueChange::differs(high, bounds.second))
        return;
    low = bounds.first;
    high = bounds.second;
    emit doseRateChanged();
}

double RadiationChartModel::doseRateAtTime(double timeSecVideo) const
{
    // No check for a series is needed here, since dataAtTime falls back to a default record.
    return dataAtTime(videoToLogTime(timeSecVideo)).doseRate().value(m_doseRateUnit);
}

double RadiationChartModel::accumulatedDoseAtTime(double timeSecVideo) const
{
    return dataAtTime(videoToLogTime(timeSecVideo)).accumulatedDose().value(m_doseUnit);
}

double RadiationChartModel::cumulatedRadiationDose(double timeSecVideoMin, double timeSecVideoMax) const
{
    // This must come first, because the series is dereferenced for the call below.
    if (!hasRecords())
        return 0.0;
    const RadiationDose dose =
        Robot::cumulatedRadiationDose(*m_series, videoToLogTime(timeSecVideoMin), videoToLogTime(timeSecVideoMax));
    return std::abs(dose.value(m_doseUnit));
}

double RadiationChartModel::minRadiationDose(double timeSecVideoMin, double timeSecVideoMax) const
{
    if (!hasRecords())
        return 0.0;
    const RadiationLevel level =
        Robot::minRadiationDose(*m_series, videoToLogTime(timeSecVideoMin), videoToLogTime(timeSecVideoMax));
    // The record found is read for its dose rate, in the dose-rate unit, and not for its
    // accumulated dose.
    return std::abs(level.doseRate().value(m_doseRateUnit));
}

double RadiationChartModel::maxRadiationDose(double timeSecVideoMin, double timeSecVideoMax) const
{
    if (!hasRecords())
        return 0.0;
    const RadiationLevel level =
        Robot::maxRadiationDose(*m_series, videoToLogTime(timeSecVideoMin), videoToLogTime(timeSecVideoMax));
    return std::abs(level.doseRate().value(m_doseRateUnit));
}

double RadiationChartModel::logTimeToVideoTime(double time) const { return time - m_videoOffset.value(sec); }

void RadiationChartModel::onUnitChanged()
{
    const Unit<RadiationDoseRateDimension>* doseRateUnit = MeasurementSystemModel::radiationDoseRateUnit();
    const Unit<RadiationDoseDimension>* doseUnit = MeasurementSystemModel::radiationDoseUnit();
    // Units are compared by pointer. If both have switched before their two signals arrive, the
    // first call takes both and the second stops here.
    if (doseRateUnit == m_doseRateUnit && doseUnit == m_doseUnit)
        return;
    m_doseRateUnit = doseRateUnit;
    m_doseUnit = doseUnit;
    emit unitChanged();
    // Cells are converted when read, so announcing the whole range is enough to rescale them; for
    // ten rows it runs from (0, 0) to (9, 2).
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 2));
    // The stored dose-rate bounds are still in the old unit, so a new search is needed.
    emit boundsChanged();
}

void RadiationChartModel::onBoundsChanged()
{
    if (!m_series)
        return;
    // The worker gets its own copy, sharing the series' storage (never
    // written by either side), and copies of the offset and unit.
    const auto* vector = dynamic_cast<const TimeVector<RadiationLevel>*>(m_series);
    TimeVector<RadiationLevel> series;
    // Any other kind of TimeData is copied record by record, on the calling thread.
    if (vector) {
        series = *vector;
    } else {
        for (int i = 0; i < m_series->size(); ++i)
            series.append(m_series->at(i));
    }
    const double offsetSec = m_videoOffset.value(sec);
    const Unit<RadiationDoseRateDimension>* unit = m_doseRateUnit;
    // Everything is captured by value and both helpers are static, so the worker touches no member
    // of the model.
    m_watcher.setFuture(QtConcurrent::run([series, offsetSec, unit] {
        const QPair<double, double> doseRate = minMaxDoseRate(series, unit);
        const QPair<double, double> time = minMaxTime(series, offsetSec);
        return MinMaxResult{doseRate.first, doseRate.second, time.first, time.second};
    }));
}

void RadiationChartModel::onMinMaxResult()
{
    // The finished signal also comes for a canceled future, and result() needs a result to be
    // there.
    if (m_watcher.isCanceled() || m_watcher.future().resultCount() == 0)
        return;
    const MinMaxResult result = m_watcher.result();
    // Each call may emit doseRateChanged, so one search can announce itself twice; at the first
    // signal the time bounds are still the old ones.
    setDoseRate({result.minDoseRate, result.maxDoseRate});
    setTime({result.minTime, result.maxTime});
}

Time RadiationChartModel::videoToLogTime(double timeSecVideo) const
{
    // The inverse of logTimeToVideoTime: video time 30 s with an offset of 100 s is log time 130
    // s.
    return Time(timeSecVideo, sec, true) + m_videoOffset.toUnit(sec);
}

bool RadiationChartModel::hasRecords() const { return m_series && !m_series->isEmpty(); }

} // namespace korv
