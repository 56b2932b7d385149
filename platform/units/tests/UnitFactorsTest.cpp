// Every unit constant's factor checked against GNU units.
#include <units/Angle.h>
#include <units/DataSize.h>
#include <units/Length.h>
#include <units/Radiation.h>
#include <units/Time.h>

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What GNU units says one `from` is in `to`.
double gnuUnits(const QString& from, const QString& to)
{
    // Runs the external program once per call. A failed start, a timeout after ten seconds, a
    // non-zero exit code or output that is not a number all end as NaN, which the caller must
    // check.
    QProcess units;
    // Asks for 15 digits and for the bare number on one line, as the whole output is parsed as a
    // double below.
    units.start(QStringLiteral("units"), {"-d", "15", "-1", "-t", "1 " + from, to});
    if (!units.waitForFinished(10000) || units.exitCode() != 0)
        return std::nan("");
    bool ok = false;
    const double value = units.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? value : std::nan("");
}

// One row of the comparison. The two names go to the external program, while the function does the
// same conversion with our constants.
struct Factor
{
    // These names can differ from our own: KB here is 1024 bytes, so its row asks for KiB.
    const char* from; // GNU units names
    const char* to;
    std::function<double()> ours; // one `from` in `to`, converted by us
};

} // namespace

TEST(UnitFactors, AgreeWithGnuUnits)
{
    // The tool is optional on a build machine, so its absence skips the test instead of failing
    // it.
    if (QStandardPaths::findExecutable("units").isEmpty())
        GTEST_SKIP() << "GNU units is not installed (Debian package units)";
    // Some pairs appear in both directions, since a conversion and its inverse may round
    // differently.
    const Factor factors[] = {
        {"mrem/hr", "microsievert/hr", [] { return korv::RadiationDoseRate(1, korv::mremh, true).value(korv::uSvh); }},
        {"microsievert/hr", "mrem/hr", [] { return korv::RadiationDoseRate(1, korv::uSvh, true).value(korv::mremh); }},
        {"mrem", "microsievert", [] { return korv::RadiationDose(1, korv::mrem, true).value(korv::uSv); }},
        {"in", "mm", [] { return korv::Length(1, korv::in, true).value(korv::mm); }},
        {"ft", "mm", [] { return korv::Length(1, korv::ft, true).value(korv::mm); }},
        {"ft", "in", [] { return korv::Length(1, korv::ft, true).value(korv::in); }},
        {"m", "in", [] { return korv::Length(1, korv::m, true).value(korv::in); }},
        {"cm", "m", [] { return korv::Length(1, korv::cm, true).value(korv::m); }},
        {"mm", "m", [] { return korv::Length(1, korv::mm, true).value(korv::m); }},
        {"KiB", "byte", [] { return korv::DataSize(1, korv::KB, true).value(korv::Byte); }},
        {"MiB", "byte", [] { return korv::DataSize(1, korv::MB, true).value(korv::Byte); }},
        {"GiB", "byte", [] { return korv::DataSize(1, korv::GB, true).value(korv::Byte); }},
        {"radian", "degree", [] { return korv::Angle(1, korv::rad, true).value(korv::deg); }},
        {"degree", "radian", [] { return korv::Angle(1, korv::deg, true).value(korv::rad); }},
        {"s", "ms", [] { return korv::Time(1, korv::sec, true).value(korv::msec); }},
        {"s", "microsecond", [] { return korv::Time(1, korv::sec, true).value(korv::usec); }},
        {"s", "ns", [] { return korv::Time(1, korv::sec, true).value(korv::nsec); }},
    };
    for (const Factor& f : factors) {
        const double expected = gnuUnits(QString::fromLatin1(f.from), QString::fromLatin1(f.to));
        // Stops at the first pair without an answer, as a NaN leaves nothing to compare with.
        ASSERT_FALSE(std::isnan(expected)) << "units could not convert " << f.from << " to " << f.to;
        // The tolerance is relative: for ft to mm it is 304.8 × 1e-13, about 3e-11. That leaves
        // room for the rounding to 15 printed digits but would expose a factor wrong in an earlier
        // digit.
        EXPECT_NEAR(f.ours(), expected, std::abs(expected) * 1e-13) << f.from << " -> " << f.to;
    }
}
