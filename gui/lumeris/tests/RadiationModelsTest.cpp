// The radiation chart model (table, interpolated and interval queries, unit
// switch, bounds computed on the thread pool) and the radiation units list.

#include <lumerismodel/RadiationChartModel.h>
#include <lumerismodel/RadiationUnitsView.h>

#include <unitsview/MeasurementSystemModel.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace korv;

namespace {

// Builds a valid time in seconds. It serves for log times and for the video offset alike: with
// s(10) as the offset, the record stamped s(14) lies at video time 4.
Time s(double value) { return Time(value, sec, true); }

// Delivers a finished bounds computation: every task of the global pool has
// ended, and the watcher's notice is handed over.
void settle()
{
    // The wait comes first because a task posts its result only when it ends; handling events
    // before that could find nothing to deliver and leave the bounds unset.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Members are destroyed in reverse order, so the tester goes before the model and the model before
// the series whose address it was given.
class RadiationChartTest : public ::testing::Test
{
protected:
    RadiationChartTest()
    {
        // Log times 10, 12 and 14 s; the video starts at 10 s.
        const double rates[] = {2, 4, 10};
        const double doses[] = {100, 120, 150};
        for (int i = 0; i < 3; ++i)
            series.append(RadiationLevel(s(10 + 2 * i), RadiationDoseRate(rates[i], uSvh, true),
                                         RadiationDose(doses[i], uSv, true)));
    }
    ~RadiationChartTest() override
    {
        // Runs while the model still exists, so a computation that a test left running ends before
        // the members go. Dropping the shared measurement system afterwards keeps useRem() from
        // changing the units of later tests.
        settle();
        MeasurementSystemModel::destroy();
    }

    // Reads the display role. An invalid variant converts to 0 here, so a test that must tell a
    // missing cell from a zero has to ask data() itself.
    double cell(int row, int column) const { return model.data(model.index(row, column)).toDouble(); }

    // Switches both units, with one signal for each setter, so a model sees two changes per call.
    // 1 mrem is 10 µSv: a rate of 10 µSv/h reads 1 afterwards and a dose of 120 µSv reads 12.
    static void useRem()
    {
        MeasurementSystemModel::setRadiationDoseRateUnit(mremh);
        MeasurementSystemModel::setRadiationDoseUnit(mrem);
    }

    TimeVector<RadiationLevel> series;
    RadiationChartModel model;
    // Declared after the model, since it attaches to it on construction. In fatal mode a broken
    // item model rule ends the whole test program instead of failing one test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(RadiationChartTest, Table)
{
    // The spies have to exist before the series is set, because the three signals are counted
    // right after the call, with no event handling in between. Three records arrive as one
    // insertion.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy bounds(&model, &RadiationChartModel::boundsChanged);
    QSignalSpy units(&model, &RadiationChartModel::unitChanged);
    model.setRadiationData(&series, s(10));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(bounds.size(), 1);
    EXPECT_EQ(units.size(), 1);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    // Each row holds video time, dose rate and dose. The second record, stamped 12 s, gives 12 -
    // 10 = 2 in the first column.
    const double expected[3][3] = {{0, 2, 100}, {2, 4, 120}, {4, 10, 150}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(cell(row, column), expected[row][column]) << row << "," << column;
    // An unserved role, a row past the end and a column past the end all give an invalid variant.
    // cell() would show these as 0, hence the direct calls.
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(model.index(3, 0)).isValid());
    EXPECT_FALSE(model.data(model.index(0, 3)).isValid());
    EXPECT_EQ(model.doseRateUnit(), uSvh->symbol());
    EXPECT_EQ(model.doseUnit(), uSv->symbol());
    EXPECT_EQ(model.timeUnit(), sec->symbol());
    EXPECT_EQ(model.timeAxisInterval(), 60.0);
    // 15 - 10 = 5, although the last record is at 14 s: the conversion is not limited to the range
    // of the series.
    EXPECT_EQ(model.logTimeToVideoTime(15), 5.0);
}

TEST_F(RadiationChartTest, DoseRateColumnNeverBelowTheLogarithmicFloor)
{
    TimeVector<RadiationLevel> low;
    // The size before each append serves as the stamp, so the records lie at 0, 1, 2 and 3 s in
    // ascending order.
    for (double rate : {0.0, 0.0005, -3.0, 0.002})
        low.append(RadiationLevel(s(low.size()), RadiationDoseRate(rate, uSvh, true), RadiationDose(0, uSv, true)));
    model.setRadiationData(&low, s(0));
    // Zero, a positive rate under the floor and a negative one are all raised to 0.001, while
    // 0.002 passes unchanged.
    EXPECT_EQ(cell(0, 1), 0.001);
    EXPECT_EQ(cell(1, 1), 0.001);
    EXPECT_EQ(cell(2, 1), 0.001);
    EXPECT_EQ(cell(3, 1), 0.002);
}

TEST_F(RadiationChartTest, InterpolatedValues)
{
    // Queries blend the two neighbouring records linearly. Video time 0.5 is log time 10.5, a
    // quarter of the way from 10 to 12 s: the rate is 2 + 0.25 * 2 = 2.5 and the dose 100 + 0.25 *
    // 20 = 105.
    model.setRadiationData(&series, s(10));
    struct Case
    {
        double video;
        double rate;
        double dose;
    };
    const Case cases[] = {
        {1, 3, 110},    // halfway between the first two records
        {3, 7, 135},    // halfway between the last two
        {0.5, 2.5, 105}, // a quarter of the way
        {0, 2, 100},    // on the first record
        {4, 10, 150},   // on the last
        {-5, 2, 100},   // before the series: the first record
        {100, 10, 150}, // after it: the last
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(model.doseRateAtTime(c.video), c.rate) << c.video;
        EXPECT_DOUBLE_EQ(model.accumulatedDoseAtTime(c.video), c.dose) << c.video;
    }
    // This query takes a log time, not video seconds: s(11) is the instant of the first case
    // above. The blended record carries the requested time, not that of a neighbour.
    const RadiationLevel mid = model.dataAtTime(s(11));
    EXPECT_EQ(mid.timeStamp(), s(11));
    EXPECT_TRUE(mid.doseRate().isValid());

    // A blend with an invalid record is invalid.
    TimeVector<RadiationLevel> withInvalid = series;
    // Log time 15 lies between the valid record at 14 s and this invalid one; 13 lies between two
    // valid records, so one bad record spoils only the blends next to it.
    withInvalid.append(RadiationLevel(s(16), RadiationDoseRate(20, uSvh, false), RadiationDose(160, uSv, false)));
    model.setRadiationData(&withInvalid, s(10));
    EXPECT_FALSE(model.dataAtTime(s(15)).doseRate().isValid());
    EXPECT_TRUE(model.dataAtTime(s(13)).doseRate().isValid());
}

TEST_F(RadiationChartTest, OneRecordGivesItself)
{
    // With a single record there is no pair to blend, so times far before and far after it both
    // give its own values.
    TimeVector<RadiationLevel> one;
    one.append(series.at(1));
    model.setRadiationData(&one, s(10));
    EXPECT_EQ(model.doseRateAtTime(-100), 4.0);
    EXPECT_EQ(model.accumulatedDoseAtTime(100), 120.0);
}

TEST_F(RadiationChartTest, IntervalQueries)
{
    model.setRadiationData(&series, s(10));
    // The dose gathered is the difference between the last and the first record in the window,
    // both ends included: 150 - 100 = 50.
    EXPECT_EQ(model.cumulatedRadiationDose(0, 4), 50.0);
    EXPECT_EQ(model.cumulatedRadiationDose(4, 0), 50.0) << "an absolute value";
    // Only the record at video time 2 lies in this window. Nothing is interpolated at the edges,
    // which would have given 135 - 110 = 25.
    EXPECT_EQ(model.cumulatedRadiationDose(1, 3), 0.0) << "a single record";
    // Despite the name, the extremes are those of the dose rates: 2 and 10, where the doses run
    // from 100 to 150. The window from 1 to 4 leaves out the first record, so its minimum is 4.
    EXPECT_EQ(model.minRadiationDose(0, 4), 2.0);
    EXPECT_EQ(model.maxRadiationDose(0, 4), 10.0);
    EXPECT_EQ(model.minRadiationDose(1, 4), 4.0);
    EXPECT_EQ(model.maxRadiationDose(-10, 1), 2.0);
    EXPECT_EQ(model.maxRadiationDose(20, 30), 0.0) << "a window after the series holds no record";
}

TEST_F(RadiationChartTest, WithoutSeries)
{
    QSignalSpy doseRate(&model, &RadiationChartModel::doseRateChanged);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.doseRateAtTime(1), 0.0);
    EXPECT_EQ(model.accumulatedDoseAtTime(1), 0.0);
    EXPECT_EQ(model.cumulatedRadiationDose(0, 10), 0.0);
    EXPECT_EQ(model.minRadiationDose(0, 10), 0.0);
    EXPECT_EQ(model.maxRadiationDose(0, 10), 0.0);
    // This signal is what starts the bounds computation, so emitting it by hand asks for one while
    // the model has no series.
    emit model.boundsChanged();
    settle();
    EXPECT_EQ(doseRate.size(), 0) << "no computation without series";

    // An empty series: no rows, and its queries answer 0 as well.
    TimeVector<RadiationLevel> empty;
    // A pointer to an empty series is a different case from no series at all, and must not lead to
    // reading a first or last record.
    model.setRadiationData(&empty, s(10));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.cumulatedRadiationDose(0, 10), 0.0);
    EXPECT_EQ(model.doseRateAtTime(1), 0.0);
}

TEST_F(RadiationChartTest, BoundsArriveThroughTheWatcher)
{
    QSignalSpy doseRate(&model, &RadiationChartModel::doseRateChanged);
    QSignalSpy time(&model, &RadiationChartModel::timeChanged);
    model.setRadiationData(&series, s(10));
    // No events have been handled since the series was set, so the old value stands even if the
    // task has already finished.
    EXPECT_EQ(model.maxDoseRate(), 0.0) << "not before the watcher reports";
    settle();
    EXPECT_EQ(doseRate.size(), 2) << "once for the dose rates, once for the times";
    EXPECT_EQ(time.size(), 0) << "declared, never emitted";
    EXPECT_EQ(model.minDoseRate(), 2.0);
    EXPECT_EQ(model.maxDoseRate(), 10.0);
    EXPECT_EQ(model.minTime(), 0.0);
    EXPECT_EQ(model.maxTime(), 4.0);

    // The same bounds again change nothing.
    emit model.boundsChanged();
    // The computation runs again, but its results equal the stored bounds, so the count stays at
    // 2.
    settle();
    EXPECT_EQ(doseRate.size(), 2);
}

TEST_F(RadiationChartTest, BoundsOfOneRecordAreTheDefaultRecordsOffset)
{
    TimeVector<RadiationLevel> one;
    one.append(series.at(2));
    QSignalSpy doseRate(&model, &RadiationChartModel::doseRateChanged);
    model.setRadiationData(&one, s(10));
    settle();
    // The record has a rate of 10 at log time 14 s, yet neither shows up. The bounds come from a
    // default record, whose time counts as 0, so with the offset they are 0 - 10 = -10. The rates
    // stay at their initial 0 and therefore send no signal.
    EXPECT_EQ(model.minDoseRate(), 0.0);
    EXPECT_EQ(model.maxDoseRate(), 0.0);
    EXPECT_EQ(model.minTime(), -10.0);
    EXPECT_EQ(model.maxTime(), -10.0);
    EXPECT_EQ(doseRate.size(), 1) << "only the times changed";
}

TEST_F(RadiationChartTest, AllZeroDoseRates)
{
    TimeVector<RadiationLevel> zeros;
    for (int i = 0; i < 3; ++i)
        zeros.append(RadiationLevel(s(i), RadiationDoseRate(0, uSvh, true), RadiationDose(i, uSv, true)));
    model.setRadiationData(&zeros, s(0));
    settle();
    // The floor applies to the table cells only; the minimum below remains the true 0.
    EXPECT_EQ(cell(1, 1), 0.001);
    EXPECT_EQ(model.minDoseRate(), 0.0);
    EXPECT_EQ(model.maxDoseRate(), RadiationLevel().doseRate().value(uSvh));
    EXPECT_EQ(model.maxTime(), 2.0);
}

TEST_F(RadiationChartTest, StaticBounds)
{
    // The rates are converted to the requested unit, so 2 and 10 µSv/h become 0.2 and 1. The
    // offset for the times is a plain number of seconds: 10 - 10 = 0 and 14 - 10 = 4.
    EXPECT_EQ(RadiationChartModel::minMaxDoseRate(series, mremh), qMakePair(0.2, 1.0));
    EXPECT_EQ(RadiationChartModel::minMaxTime(series, 10), qMakePair(0.0, 4.0));
    TimeVector<RadiationLevel> nan = series;
    // Comparisons with NaN are false, so this record can replace neither the minimum nor the
    // maximum found so far.
    nan.append(RadiationLevel(s(20), RadiationDoseRate(std::numeric_limits<double>::quiet_NaN(), uSvh, true),
                              RadiationDose()));
    EXPECT_EQ(RadiationChartModel::minMaxDoseRate(nan, uSvh), qMakePair(2.0, 10.0)) << "a NaN is never taken";
}

TEST_F(RadiationChartTest, SwitchingToRemRescales)
{
    model.setRadiationData(&series, s(10));
    // The first computation must report before the spies are made, or its signals would be counted
    // with those of the unit switch.
    settle();
    QSignalSpy units(&model, &RadiationChartModel::unitChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy doseRate(&model, &RadiationChartModel::doseRateChanged);
    useRem();
    EXPECT_EQ(units.size(), 2) << "one per unit signal";
    ASSERT_EQ(changed.size(), 2);
    // The reported range runs from the first cell to the last, so views reread the whole table.
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(2, 2));
    EXPECT_EQ(model.doseRateUnit(), mremh->symbol());
    EXPECT_EQ(model.doseUnit(), mrem->symbol());
    // Cells and queries convert at once: the rate of 10 reads 1, and the blended 3 and 110 at
    // video time 1 read 0.3 and 11. Only the stored bounds wait for the recomputation.
    EXPECT_DOUBLE_EQ(cell(2, 1), 1.0);
    EXPECT_DOUBLE_EQ(cell(1, 2), 12.0);
    EXPECT_DOUBLE_EQ(model.doseRateAtTime(1), 0.3);
    EXPECT_DOUBLE_EQ(model.accumulatedDoseAtTime(1), 11.0);
    EXPECT_DOUBLE_EQ(model.cumulatedRadiationDose(0, 4), 5.0);
    EXPECT_DOUBLE_EQ(model.maxRadiationDose(0, 4), 1.0);
    EXPECT_EQ(model.maxDoseRate(), 10.0) << "the bounds follow when the recomputation reports";
    settle();
    EXPECT_DOUBLE_EQ(model.minDoseRate(), 0.2);
    EXPECT_DOUBLE_EQ(model.maxDoseRate(), 1.0);
    EXPECT_EQ(doseRate.size(), 1) << "the times did not change";

    // The same units again: nothing.
    useRem();
    EXPECT_EQ(units.size(), 2);
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(RadiationChartTest, ANewSeriesReplacesTheRows)
{
    model.setRadiationData(&series, s(10));
    TimeVector<RadiationLevel> other;
    other.append(series.at(0));
    // Created after the first series is set, so that it counts the replacement alone.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRadiationData(&other, s(0));
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    // The new offset takes effect along with the new series: 10 - 0 = 10, where the old offset
    // would give 0.
    EXPECT_EQ(cell(0, 0), 10.0);
    settle();
    EXPECT_EQ(model.minTime(), 0.0) << "one record: the default record's time, offset 0";
}

TEST(RadiationChartLifetimeTest, DestroyedWhileTheBoundsAreComputed)
{
    TimeVector<RadiationLevel> series;
    // The series is long so that the computation is likely to be still running when the model is
    // destroyed. It is declared before the model and so outlives both the model and the task.
    for (int i = 0; i < 20000; ++i)
        series.append(RadiationLevel(s(i), RadiationDoseRate(i % 97, uSvh, true), RadiationDose(i, uSv, true)));
    auto model = std::make_unique<RadiationChartModel>();
    model->setRadiationData(&series, s(0));
    model.reset();
    settle(); // the dropped result reaches no model
    // By now every task has ended, so the series can be changed again without a reader on another
    // thread.
    series.append(RadiationLevel(s(1e6), RadiationDoseRate(), RadiationDose()));
    EXPECT_EQ(series.size(), 20001);
}

TEST(RadiationUnitsViewTest, Rows)
{
    RadiationUnitsView view;
    QAbstractItemModelTester tester(&view, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(view.rowCount(), 2);
    const QHash<int, QByteArray> roles = view.roleNames();
    // Custom roles start above Qt::UserRole, which is 256. The numbers are checked as literals, so
    // reordering the roles fails here.
    EXPECT_EQ(roles.value(257), "modelData");
    EXPECT_EQ(roles.value(258), "text");
    EXPECT_EQ(roles.value(259), "value");
    const QVariantMap sv = view.get(0);
    EXPECT_EQ(sv.value("modelData").toInt(), 0);
    EXPECT_EQ(sv.value("text").toString(), "Sv");
    EXPECT_EQ(sv.value("value").toInt(), 0);
    const QVariantMap rem = view.get(1);
    EXPECT_EQ(rem.value("modelData").toInt(), 1);
    EXPECT_EQ(rem.value("text").toString(), "rem");
    EXPECT_EQ(rem.value("value").toInt(), 1);
    // A row past the end or below zero gives an empty map, so callers can tell it from row 0,
    // whose values are also 0.
    EXPECT_TRUE(view.get(2).isEmpty());
    EXPECT_TRUE(view.get(-1).isEmpty());
    // Only the named roles carry data; a view that relies on the display role would show nothing.
    EXPECT_FALSE(view.data(view.index(0), Qt::DisplayRole).isValid());
}

TEST(RadiationUnitsViewTest, FindIndex)
{
    RadiationUnitsView view;
    EXPECT_EQ(view.findIndex(0), 0);
    EXPECT_EQ(view.findIndex(1), 1);
    // The search goes by value, and -1 stands for no match, whether the value is negative or too
    // large.
    for (int value : {2, -1, 10})
        EXPECT_EQ(view.findIndex(value), -1) << value;
}
