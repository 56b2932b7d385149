/*
 * Pins down how a time-ordered series answers lookups: by nearest, lower or upper record, by
 * bracketing pair, by index range, by extreme value and by interpolation. Most tests query a
 * series of three records at 1, 2 and 3 s whose tags equal their seconds, so the tag of an answer
 * names the record that was picked and -1 means none was. The edge cases are exact hits, ties,
 * times outside the span and empty series. Default values of the point types and the independence
 * of copied series are checked as well.
 */
#include <scenedata/Point.h>
#include <scenedata/TimeData.h>
#include <scenedata/TrajectoryPoint.h>

#include <gtest/gtest.h>

using korv::Time;
using korv::TimeVector;
using korv::TrajectoryPoint;

namespace {

Time seconds(double s)
{
    return Time(s, korv::sec, true);
}

/// A record whose payload tells which record a lookup answered.
class Sample : public korv::TimeStamped
{
public:
    Sample() = default;
    // In the initialiser the outer name is the member and the inner one the parameter.
    Sample(double s, int tag) : TimeStamped(seconds(s)), tag(tag) {}
    int tag = -1; // -1: a default record
};

using Series = TimeVector<Sample>;
using Mode = korv::TimeData<Sample>::LookupMode;

Series oneTwoThree()
{
    Series s;
    s.append(Sample(1.0, 1));
    s.append(Sample(2.0, 2));
    s.append(Sample(3.0, 3));
    return s;
}

} // namespace

// The default times differ by type: a trajectory point starts with an invalid time, a coloured
// data point with a valid 0 s.
TEST(ScenePoints, Defaults)
{
    const TrajectoryPoint t;
    EXPECT_EQ(t.v(), QVector3D(0, 0, 0));
    EXPECT_TRUE(t.q().isIdentity());
    EXPECT_EQ(t.index(), -1.0f);
    EXPECT_EQ(TrajectoryPoint::InvalidIndex, -1.0f);
    EXPECT_FALSE(t.timeStamp().isValid());

    const korv::ColoredPoint c;
    EXPECT_EQ(c.color(), QColor(Qt::red));
    EXPECT_EQ(c.v(), QVector3D());

    const korv::ColoredDataPoint d;
    EXPECT_EQ(d.intensity(), 0.0f);
    EXPECT_TRUE(d.timeRecorded() == seconds(0.0));
    EXPECT_TRUE(d.timeRecorded().isValid());
    EXPECT_EQ(d.color(), QColor(Qt::red));

    const korv::ColoredDataPoint e(QVector3D(1, 2, 3), Qt::blue, 7.5f, seconds(4.0));
    EXPECT_EQ(e.v(), QVector3D(1, 2, 3));
    EXPECT_EQ(e.color(), QColor(Qt::blue));
    EXPECT_EQ(e.intensity(), 7.5f);
    EXPECT_TRUE(e.timeRecorded() == seconds(4.0));

    korv::TimeStamped s;
    // A stored time keeps its own unit; 5 µs is not converted to seconds.
    s.setTimeStamp(Time(5.0, korv::usec, true));
    EXPECT_EQ(s.timeStamp().unit(), korv::usec);
    EXPECT_EQ(s.timeStamp().value(), 5.0);
}

TEST(TimeSeries, ValueAtOnAnEmptySeriesIsDefaultInEveryMode)
{
    const Series empty;
    for (Mode mode : {Mode::Nearest, Mode::Lower, Mode::Upper})
        EXPECT_EQ(empty.valueAt(seconds(1.0), mode).tag, -1);
}

// Lower and Upper have no answer when the time lies before the first or after the last record, and
// then give the default record. Nearest falls back to the end record instead.
TEST(TimeSeries, ValueAt)
{
    const Series s = oneTwoThree();
    struct Case {
        double t;
        Mode mode;
        int tag;
    };
    const Case cases[] = {
        {2.5, Mode::Nearest, 3}, // a tie goes to the later record
        {2.4, Mode::Nearest, 2}, {2.4, Mode::Lower, 2}, {2.4, Mode::Upper, 3},
        {0.5, Mode::Lower, -1},  {0.5, Mode::Upper, 1}, {0.5, Mode::Nearest, 1},
        {3.5, Mode::Upper, -1},  {3.5, Mode::Lower, 3}, {3.5, Mode::Nearest, 3},
        // bracket answers (1, 2) at the last record
        {3.0, Mode::Lower, 2},   {3.0, Mode::Nearest, 3}, {3.0, Mode::Upper, 3},
        {1.0, Mode::Lower, 1},   {2.0, Mode::Upper, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.valueAt(seconds(c.t), c.mode).tag, c.tag) << c.t << " mode " << c.mode;
    // A mode outside the three named ones also gives the default record, even at a time that hits
    // a record exactly.
    EXPECT_EQ(s.valueAt(seconds(2.0), static_cast<Mode>(7)).tag, -1);
    // Times in another unit are compared by value.
    EXPECT_EQ(s.valueAt(Time(2400000.0, korv::usec, true), Mode::Upper).tag, 3);
}

// An exact hit gives the record paired with itself, except at the last of several records, where
// the pair is the last two. This is why Lower at 3.0 s answers record 2 in the test above. An
// empty series gives (0, -1), whose second index lies below the first.
TEST(TimeSeries, Bracket)
{
    const Series s = oneTwoThree();
    EXPECT_EQ(s.bracket(seconds(2.0)), qMakePair(1, 1));
    EXPECT_EQ(s.bracket(seconds(1.0)), qMakePair(0, 0));
    EXPECT_EQ(s.bracket(seconds(3.0)), qMakePair(1, 2));
    EXPECT_EQ(s.bracket(seconds(1.5)), qMakePair(0, 1));
    EXPECT_EQ(s.bracket(seconds(2.5)), qMakePair(1, 2));

    Series one;
    one.append(Sample(1.0, 1));
    EXPECT_EQ(one.bracket(seconds(1.0)), qMakePair(0, 0));
    EXPECT_EQ(Series().bracket(seconds(1.0)), qMakePair(0, -1));
}

// Both bounds are inclusive, and the answer is a pair of first and last index. A range without
// records has its first index above its last, so a loop from first to last does nothing.
TEST(TimeSeries, IndexRangeTreatsDefaultBoundsAsNoBound)
{
    const Series s = oneTwoThree();
    EXPECT_EQ(s.indexRange(Time(), Time()), qMakePair(0, 2));
    EXPECT_EQ(s.indexRange(seconds(3.0), seconds(3.0)), qMakePair(2, 2));
    EXPECT_EQ(s.indexRange(seconds(1.5), Time()), qMakePair(1, 2));
    EXPECT_EQ(s.indexRange(Time(), seconds(2.5)), qMakePair(0, 1));
    EXPECT_EQ(s.indexRange(seconds(1.0), seconds(2.0)), qMakePair(0, 1));
    // A valid 0 s is a bound, not "no bound": nothing lies at or before it.
    EXPECT_EQ(s.indexRange(Time(), seconds(0.0)), qMakePair(0, -1));
    // Bounds wholly outside the span hold no record, not the nearest end one.
    EXPECT_EQ(s.indexRange(seconds(3.5), Time()), qMakePair(0, -1));
    EXPECT_EQ(s.indexRange(seconds(0.0), seconds(0.5)), qMakePair(0, -1));
    EXPECT_EQ(s.indexRange(seconds(4.0), seconds(5.0)), qMakePair(0, -1));
    // Only the order of the two indices is fixed for a gap between records, not their values, so
    // callers should test for first > last and not for (0, -1).
    const auto between = s.indexRange(seconds(2.2), seconds(2.8));
    EXPECT_GT(between.first, between.second);
    EXPECT_EQ(Series().indexRange(Time(), Time()), qMakePair(0, -1));
}

// Tags are 5, 9, 9, 1, 1 at 1 to 5 s. Over the whole series the maximum is therefore found at 3 s
// and the minimum at 5 s, and a range holding no record yields the default one.
TEST(TimeSeries, MaximumAndMinimum)
{
    Series s;
    s.append(Sample(1.0, 5));
    s.append(Sample(2.0, 9));
    s.append(Sample(3.0, 9));
    s.append(Sample(4.0, 1));
    s.append(Sample(5.0, 1));
    const auto key = [](const Sample& r) { return double(r.tag); };
    // Equal keys go to the later record.
    EXPECT_EQ(s.maximum(key, Time(), Time()).timeStamp(), seconds(3.0));
    EXPECT_EQ(s.minimum(key, Time(), Time()).timeStamp(), seconds(5.0));
    EXPECT_EQ(s.maximum(key, Time(), seconds(2.0)).timeStamp(), seconds(2.0));
    EXPECT_EQ(s.minimum(key, seconds(1.0), seconds(3.0)).timeStamp(), seconds(1.0));
    EXPECT_EQ(s.maximum(key, seconds(2.2), seconds(2.8)).tag, -1);
    EXPECT_EQ(s.maximum(key, seconds(5.0), seconds(5.0)).tag, 1);
    EXPECT_EQ(s.maximum(key, seconds(6.0), seconds(7.0)).tag, -1);
}

TEST(TimeSeries, InterpolatedAt)
{
    const Series s = oneTwoThree();
    int calls = 0;
    int a = 0, b = 0;
    double ratio = -1;
    // Records its arguments and returns tag 100, which no stored record has, so a blended answer
    // can be told from a stored one.
    const auto blend = [&](const Sample& x, const Sample& y, double r) {
        ++calls;
        a = x.tag;
        b = y.tag;
        ratio = r;
        return Sample(0.0, 100);
    };
    // 2.0 s fits both the pair (1, 2) with ratio 1 and the pair (2, 3) with ratio 0; the captured
    // values show which was used.
    EXPECT_EQ(s.interpolatedAt(seconds(2.0), blend).tag, 100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a, 1); // the earlier pair qualifies first
    EXPECT_EQ(b, 2);
    EXPECT_EQ(ratio, 1.0);

    // (2.25 - 2) / (3 - 2) = 0.25 of the way from record 2 to record 3.
    s.interpolatedAt(seconds(2.25), blend);
    EXPECT_EQ(a, 2);
    EXPECT_DOUBLE_EQ(ratio, 0.25);

    // Outside the span, or with a single record, the stored record is returned as it is. The
    // counter is reset so that the final check proves blend was not called for any of these.
    calls = 0;
    EXPECT_EQ(s.interpolatedAt(seconds(0.5), blend).tag, 1);
    EXPECT_EQ(s.interpolatedAt(seconds(9.0), blend).tag, 3);
    EXPECT_EQ(Series().interpolatedAt(seconds(1.0), blend).tag, -1);
    Series one;
    one.append(Sample(7.0, 7));
    EXPECT_EQ(one.interpolatedAt(seconds(1.0), blend).tag, 7);
    EXPECT_EQ(calls, 0);
}

// Clearing and refilling the copy must leave the source with its three records, whatever storage
// the two share internally.
TEST(TimeSeries, VectorCopiesAreIndependent)
{
    Series empty;
    empty.clear();
    EXPECT_TRUE(empty.isEmpty());

    Series s = oneTwoThree();
    Series copy = s;
    copy.clear();
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.last().tag, 3);

    copy.append(Sample(4.0, 4));
    copy.appendAll(s);
    ASSERT_EQ(copy.size(), 4);
    EXPECT_EQ(copy.first().tag, 4);
    EXPECT_EQ(copy.at(3).tag, 3);
    // Appending a series to itself doubles it from 4 to 8; the source must be read only up to its
    // old end while it grows.
    copy.appendAll(copy);
    EXPECT_EQ(copy.size(), 8);
    EXPECT_EQ(s.size(), 3);

    int sum = 0;
    for (const Sample& r : s)
        sum += r.tag;
    EXPECT_EQ(sum, 6);

    // Works through the abstract interface too.
    const korv::TimeData<Sample>& view = s;
    EXPECT_EQ(view.valueAt(seconds(2.4), Mode::Lower).tag, 2);
}
