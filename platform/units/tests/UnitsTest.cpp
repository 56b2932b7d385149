/*
 * Checks the behaviour the measurement types share across dimensions, and what Time, DataSize and
 * Angle add to it. It goes from default units and conversions to text output, then to comparison
 * with a tolerance and to wrapping angles into a range. The last test takes the measurement system
 * through its enum names, a data stream and a settings file. Tables hold the cases where rounding
 * or the edge of a range decides the result.
 */
#include <units/Angle.h>
#include <units/DataSize.h>
#include <units/Length.h>
#include <units/MeasurementSystem.h>
#include <units/Radiation.h>
#include <units/Time.h>

#include <QBuffer>
#include <QDataStream>
#include <QMetaEnum>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using korv::Angle;
using korv::DataSize;
using korv::Length;
using korv::Time;

// A default-constructed measurement is invalid and carries the default unit of its dimension. The
// zero dose rate shows that invalid does not equal a valid zero.
TEST(Units, EveryDimensionHasItsDefaultUnitAndSymbols)
{
    EXPECT_EQ(Length().unit(), korv::m);
    EXPECT_EQ(Angle().unit(), korv::deg);
    EXPECT_EQ(Time().unit(), korv::sec);
    EXPECT_EQ(DataSize().unit(), korv::Byte);
    EXPECT_EQ(korv::RadiationDose().unit(), korv::uSv);
    EXPECT_EQ(korv::RadiationDoseRate().unit(), korv::uSvh);
    EXPECT_FALSE(Length().isValid());
    EXPECT_FALSE(korv::RadiationDoseRate() == korv::RadiationDoseRate(0.0, korv::uSvh, true));

    EXPECT_EQ(korv::mm->symbol(), "mm");
    EXPECT_EQ(korv::in->symbol(), "in");
    // Symbols outside ASCII are decoded from UTF-8 explicitly to compare them as the same
    // characters.
    EXPECT_EQ(korv::deg->symbol(), QString::fromUtf8("°"));
    EXPECT_EQ(korv::uSvh->symbol(), QString::fromUtf8("µSv/h"));
    EXPECT_EQ(korv::mrem->symbol(), "mrem");
    EXPECT_EQ(korv::GB->symbol(), "GB");
}

// Exact comparison is used where the ratio is a defined number, such as 25.4 mm to the inch. The
// conversions through pi are only compared to within a few units in the last place.
TEST(Units, ConversionsAreExactWhereTheDefinitionsAre)
{
    EXPECT_EQ(Length(1.0, korv::in, true).value(korv::mm), 25.4);
    EXPECT_EQ(Length(1.0, korv::ft, true).value(korv::in), 12.0);
    EXPECT_EQ(Length(254.0, korv::mm, true).value(korv::in), 10.0);
    EXPECT_EQ(Length(1.5, korv::m, true).value(korv::cm), 150.0);
    EXPECT_EQ(Length(12.0, korv::mm, true).value(korv::cm), 1.2);
    // The data sizes step by 1024, so 3 GB is 3 × 1024 × 1024 KB.
    EXPECT_EQ(DataSize(3.0, korv::GB, true).value(korv::KB), 3.0 * 1024 * 1024);
    EXPECT_EQ(DataSize(512.0, korv::KB, true).value(korv::MB), 0.5);
    EXPECT_EQ(korv::RadiationDose(3.0, korv::mrem, true).value(korv::uSv), 30.0);
    EXPECT_EQ(korv::RadiationDoseRate(5.0, korv::uSvh, true).value(korv::mremh), 0.5);
    EXPECT_DOUBLE_EQ(Angle(M_PI, korv::rad, true).value(korv::deg), 180.0);
    EXPECT_DOUBLE_EQ(Angle(90.0, korv::deg, true).value(korv::rad), M_PI / 2);
    // Equality across units compares in the finer unit.
    EXPECT_TRUE(Length(1.0, korv::in, true) == Length(25.4, korv::mm, true));
    // One foot is 304.8 mm, just below 305, so treating the numbers without their units would give
    // the wrong order.
    EXPECT_TRUE(Length(1.0, korv::ft, true) < Length(305.0, korv::mm, true));
    EXPECT_TRUE(DataSize(1.0, korv::KB, true) == DataSize(1024.0, korv::Byte, true));
}

// One formatting case: a length given in one unit and printed in another.
struct ToStringCase
{
    double value;
    const korv::Unit<korv::LengthDimension>* from;
    const korv::Unit<korv::LengthDimension>* to;
    // Decimals that are kept even when they are zero: 1.5 with a minimum of 3 gives "1.500".
    int minPrecision;
    // Decimals after which the value is rounded. Zeros beyond the minimum are dropped.
    int maxPrecision;
    bool withUnit;
    const char* expected;
};

class MeasurementToString : public ::testing::TestWithParam<ToStringCase>
{
};

TEST_P(MeasurementToString, FormatsWithinThePrecisions)
{
    const ToStringCase& c = GetParam();
    EXPECT_EQ(Length(c.value, c.from, true).toString(c.to, c.minPrecision, c.maxPrecision, c.withUnit),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeasurementToString,
    ::testing::Values(ToStringCase{1.5, korv::m, korv::cm, 0, 2, true, "150 cm"},
                      ToStringCase{1.5, korv::m, korv::m, 0, 6, false, "1.5"},
                      ToStringCase{1.5, korv::m, korv::m, 3, 6, false, "1.500"},
                      ToStringCase{1.0 / 3.0, korv::m, korv::m, 1, 3, false, "0.333"},
                      ToStringCase{2.0 / 3.0, korv::m, korv::m, 0, 2, true, "0.67 m"},
                      ToStringCase{2.0, korv::m, korv::m, 0, 0, false, "2"},
                      ToStringCase{2.4, korv::m, korv::m, 0, 0, false, "2"},
                      ToStringCase{1.0, korv::in, korv::mm, 0, 6, true, "25.4 mm"},
                      ToStringCase{-0.0001, korv::m, korv::m, 0, 2, false, "0"},
                      ToStringCase{-0.0001, korv::m, korv::m, 2, 2, false, "0.00"},
                      ToStringCase{-1.25, korv::m, korv::m, 0, 6, false, "-1.25"},
                      ToStringCase{1234567.0, korv::mm, korv::m, 0, 1, false, "1234.6"},
                      ToStringCase{0.1, korv::m, korv::m, -3, -1, false, "0"},
                      ToStringCase{0.125, korv::m, korv::m, 4, 2, false, "0.1250"}));

// Without a target unit the measurement prints in its own. Validity does not influence the text:
// an invalid 1.25 ms still gives "1250 us", so callers who care must ask isValid() first.
TEST(MeasurementToString, OwnUnitFormAndInvalidValues)
{
    EXPECT_EQ(Time(1.25, korv::msec, true).toString(0, 6, true), "1.25 ms");
    EXPECT_EQ(Time(1.25, korv::msec, false).toString(korv::usec, 0, 6, true), "1250 us");
    EXPECT_EQ(Time().toString(0, 6, true), "0 s");
    EXPECT_EQ(korv::RadiationDoseRate(0.25, korv::uSvh, true).toString(korv::mremh, 0, 6, true),
              QString::fromUtf8("0.025 mrem/h"));
}

// The argument selects the form: 0 gives the clock form and 1 the duration form, the same as the
// two named constants.
TEST(TimeToString, ClockAndDurationForms)
{
    EXPECT_EQ(Time(65.25, korv::sec, true).toString(Time::Clock), "00:01:05.250");
    EXPECT_EQ(Time(0.0, korv::sec, true).toString(0), "00:00:00.000");
    EXPECT_EQ(Time(-1.5, korv::sec, true).toString(0), "-00:00:01.500");
    // Hours are not wrapped into days and may take more than two digits. The half millisecond is
    // rounded up to .001.
    EXPECT_EQ(Time(100.0 * 3600 + 0.0005, korv::sec, true).toString(0), "100:00:00.001");
    // Rounding to whole milliseconds comes before the split into fields, so 1999.9996 ms carries
    // over into 2 full seconds.
    EXPECT_EQ(Time(1999.9996, korv::msec, true).toString(0), "00:00:02.000");

    EXPECT_EQ(Time(0.0, korv::sec, true).toString(Time::Duration), "0 s");
    EXPECT_EQ(Time(4.54, korv::sec, true).toString(1), "4.5 s");
    EXPECT_EQ(Time(59.94, korv::sec, true).toString(1), "59.9 s");
    // 59.96 rounds to 60.0 at one decimal and must then appear as a minute, not as "60 s". The
    // 59.94 above stays in seconds as "59.9 s".
    EXPECT_EQ(Time(59.96, korv::sec, true).toString(1), "1 min");
    EXPECT_EQ(Time(3723.0, korv::sec, true).toString(1), "1 h 2 min 3 s");
    // Parts that are zero are left out, here the minutes between hours and seconds.
    EXPECT_EQ(Time(3605.0, korv::sec, true).toString(1), "1 h 5 s");
    EXPECT_EQ(Time(120000.0, korv::msec, true).toString(1), "2 min");
    // The sign stands once in front and applies to the whole duration.
    EXPECT_EQ(Time(-90.0, korv::sec, true).toString(1), "-1 min 30 s");
}

// Picks the unit by the size of the number without its sign, so -2048 bytes becomes "-2 KB".
TEST(DataSizeToString, BestUnit)
{
    struct Case
    {
        double bytes;
        int precision;
        bool withUnit;
        const char* expected;
    };
    // 1023 stays in bytes and 1024 moves up to KB. GB is the largest unit chosen, so 1024 GB
    // prints as "1024". The extra byte in the 5 MB row disappears in rounding, along with the
    // trailing zeros.
    const Case cases[] = {
        {0, 2, true, "0 B"},
        {1023, 2, true, "1023 B"},
        {1024, 2, true, "1 KB"},
        {1536, 2, true, "1.5 KB"},
        {5.0 * 1024 * 1024 + 1, 2, true, "5 MB"},
        {1.0 * 1024 * 1024 * 1024 * 1024, 1, false, "1024"},
        {1288490188.8, 2, true, "1.2 GB"},
        {-2048, 0, true, "-2 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataSize(c.bytes, korv::Byte, true).toStringBestUnit(c.precision, c.withUnit), c.expected) << c.bytes;
    EXPECT_EQ(DataSize(2.0, korv::GB, true).bestUnit(), korv::GB);
}

TEST(Measurement, FuzzyEqualityAtOneMicrosecond)
{
    const Time tolerance(1.0, korv::usec, true);
    // Near 1.7e9 s neighbouring doubles are about 0.24 us apart. The offsets 0.9 and 3.0 us
    // therefore keep some distance from the tolerance, where rounding could tip the result.
    const Time base(1700000000.123456, korv::sec, true);
    EXPECT_TRUE(base.fuzzyEquals(base, tolerance));
    EXPECT_TRUE(base.fuzzyEquals(base + Time(0.9, korv::usec, true), tolerance));
    EXPECT_TRUE(base.fuzzyEquals(base - Time(0.9, korv::usec, true), tolerance));
    EXPECT_FALSE(base.fuzzyEquals(base + Time(3.0, korv::usec, true), tolerance));

    // At 10 s a double is fine enough to test the limit itself: a difference of exactly 1.0 us is
    // still equal, 1.5 us is not, in either direction.
    const Time a(10.0, korv::sec, true);
    EXPECT_TRUE(a.fuzzyEquals(Time(10000000.5, korv::usec, true), tolerance));
    EXPECT_TRUE(a.fuzzyEquals(Time(10000001.0, korv::usec, true), tolerance));
    EXPECT_FALSE(a.fuzzyEquals(Time(10000001.5, korv::usec, true), tolerance));
    EXPECT_FALSE(a.fuzzyEquals(Time(9999998.5, korv::usec, true), tolerance));
    // Validity must match, as for equality.
    EXPECT_FALSE(a.fuzzyEquals(Time(10.0, korv::sec, false), tolerance));
    // Two invalid times can be equal, and the tolerance applies to their values as usual.
    EXPECT_TRUE(Time().fuzzyEquals(Time(0.5, korv::usec, false), tolerance));
    EXPECT_FALSE(a.fuzzyEquals(Time(10.0, korv::sec, true) + Time(1.0, korv::msec, true), tolerance));
}

// The result lies from 0 up to but not including 360, and differs from the input by whole turns.
TEST(Angle, Normalize360)
{
    struct Case
    {
        double in;
        double out;
    };
    // 725 - 2 × 360 gives 5. For -1e-15, adding 360 rounds to exactly 360, which is outside the
    // range, so the result has to become 0.
    const Case cases[] = {{0, 0}, {359.5, 359.5}, {360, 0}, {-90, 270}, {725, 5}, {-720, 0}, {-1e-15, 0}};
    for (const Case& c : cases) {
        const Angle n = Angle(c.in, korv::deg, true).normalize360();
        EXPECT_NEAR(n.value(), c.out, 1e-9) << c.in;
        EXPECT_GE(n.value(), 0.0);
        EXPECT_LT(n.value(), 360.0);
    }
    // The unit and the invalid flag both survive, and the turn is taken in radians: -pi/2 + 2 pi =
    // 1.5 pi.
    const Angle r = Angle(-M_PI / 2, korv::rad, false).normalize360();
    EXPECT_EQ(r.unit(), korv::rad);
    EXPECT_FALSE(r.isValid());
    EXPECT_NEAR(r.value(), 1.5 * M_PI, 1e-12);
    // NaN comes out as NaN, and the call must return for it.
    EXPECT_TRUE(std::isnan(Angle(NAN, korv::deg, true).normalize360().value()));
}

// Wraps by the width of the range, not by full turns. The lower bound belongs to the range, the
// upper does not.
TEST(Angle, NormalizeCustom)
{
    const Angle low(-45.0, korv::deg, true);
    const Angle high(45.0, korv::deg, true);
    struct Case
    {
        double in;
        double out;
    };
    // The width is 90, so 60 becomes 60 - 90 = -30 and 400 becomes 400 - 4 × 90 = 40. Exactly 45
    // moves to -45.
    const Case cases[] = {{0, 0}, {30, 30}, {-45, -45}, {45, -45}, {60, -30}, {-60, 30}, {135, -45}, {180, 0}, {400, 40}};
    for (const Case& c : cases) {
        const Angle n = Angle(c.in, korv::deg, true).normalizeCustom(low, high);
        EXPECT_NEAR(n.value(), c.out, 1e-9) << c.in;
        EXPECT_GE(n.value(), -45.0);
        EXPECT_LT(n.value(), 45.0);
    }
    // Bounds in another unit than the angle.
    const Angle inRad = Angle(M_PI, korv::rad, true).normalizeCustom(Angle(-M_PI / 4, korv::rad, true), high);
    EXPECT_EQ(inRad.unit(), korv::rad);
    EXPECT_NEAR(inRad.value(), 0.0, 1e-12);
    // An empty or reversed range leaves the angle alone.
    EXPECT_EQ(Angle(60, korv::deg, true).normalizeCustom(high, low).value(), 60.0);
    EXPECT_EQ(Angle(60, korv::deg, true).normalizeCustom(high, high).value(), 60.0);
}

TEST(MeasurementSystem, MetaObjectVariantAndStreamForms)
{
    // Comes first because the settings part below needs to find the type again by its name.
    korv::MeasurementSystem::registerTypes();
    const QMetaEnum meta = QMetaEnum::fromType<korv::MeasurementSystem::Type>();
    EXPECT_STREQ(meta.valueToKey(korv::MeasurementSystem::Metric), "Metric");
    EXPECT_STREQ(meta.valueToKey(korv::MeasurementSystem::Imperial), "Imperial");
    EXPECT_STREQ(QMetaType::fromType<korv::MeasurementSystem::Type>().name(), "korv::MeasurementSystem::Type");

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The plain 7 stands for a stored number that matches neither enum value, and is read back
        // as the type below.
        out << korv::MeasurementSystem::Imperial << korv::MeasurementSystem::Metric << qint32(7);
    }
    // Each value takes four bytes with the highest first: Imperial is 1 and Metric is 0. Changing
    // this form would make data already written unreadable.
    EXPECT_EQ(bytes.toHex(), "000000010000000000000007");
    QDataStream in(bytes);
    // Each variable starts with the opposite of what is expected, so a read that assigned nothing
    // would be noticed. The 7 has to come out as Imperial.
    korv::MeasurementSystem::Type a = korv::MeasurementSystem::Metric, b = korv::MeasurementSystem::Imperial, c = korv::MeasurementSystem::Metric;
    in >> a >> b >> c;
    EXPECT_EQ(a, korv::MeasurementSystem::Imperial);
    EXPECT_EQ(b, korv::MeasurementSystem::Metric);
    EXPECT_EQ(c, korv::MeasurementSystem::Imperial);

    // Stored in settings as a variant of the type, read back as the type.
    QTemporaryDir dir;
    const QString path = dir.filePath("units.ini");
    {
        // The inner scope destroys this object, which writes its pending changes to the file
        // before the second one opens it.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("measurementsystem", QVariant::fromValue(korv::MeasurementSystem::Imperial));
    }
    QSettings settings(path, QSettings::IniFormat);
    const QVariant read = settings.value("measurementsystem");
    // The variant must come back with the enum's own type, not as a number or a text that merely
    // converts to it.
    EXPECT_EQ(read.metaType(), QMetaType::fromType<korv::MeasurementSystem::Type>());
    EXPECT_EQ(read.value<korv::MeasurementSystem::Type>(), korv::MeasurementSystem::Imperial);
}
