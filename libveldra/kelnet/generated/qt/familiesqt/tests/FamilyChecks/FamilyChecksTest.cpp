// The checks themselves: they pass on sound values and catch the slips they
// are there for (a reader that stops short, a JSON reader that skips a
// member, wrong bytes, a bitfield item at the wrong bit).
#include "FamilyChecks.h"

#include <kelbaseqt/Helpers.h>
#include <qualwire/Status.h>

#include <QDataStream>
#include <QJsonObject>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace familytest;

namespace {

// The same number goes to checkRecords and versionsOf, so the tables they work with answer for the
// family that travels() asks about.
constexpr int PairFamily = 250;

// A hand-written record of two bytes (family 250, version 1) whose readers can be made faulty.
class Pair : public kelnetqt::Serializable
{
public:
    Pair() = default;
    Pair(quint8 first, quint8 second)
        : first(first)
        , second(second)
    {
    }
    bool operator==(const Pair& other) const { return first == other.first && second == other.second; }

    void toBinary(QDataStream& stream, const kelnetqt::SerializationVersion* versions) const override
    {
        // Outside versions 0 to 1 nothing is written, the empty form checkRecords expects at
        // version + 1 and -1.
        if (travels(versions))
            stream << first << second;
    }
    bool fromBinary(QDataStream& stream, const kelnetqt::SerializationVersion* versions) override
    {
        if (travels(versions)) {
            stream >> first;
            // When set, the second byte stays in the stream and the field keeps its starting
            // value: 01 02 reads back as first 1, second 0.
            if (!binarySkipsLast)
                stream >> second;
        }
        return check(stream);
    }
    QJsonValue toJson() const override { return QJsonObject{{"first", first}, {"second", second}}; }
    bool fromJson(const QJsonValue& value) override
    {
        first = quint8(value.toObject().value("first").toInt());
        if (!jsonSkipsLast)
            second = quint8(value.toObject().value("second").toInt());
        return true;
    }
    QString toString() const override { return QStringLiteral("Pair:\n- First = %1- Second = %2").arg(first).arg(second); }

    quint8 first = 0;
    quint8 second = 0;
    // Static, because the checks make their fresh records themselves through record(), where a
    // flag on one object of the test would not reach them.
    static inline bool binarySkipsLast = false;
    static inline bool jsonSkipsLast = false;

private:
    static bool travels(const kelnetqt::SerializationVersion* versions)
    {
        // Without a table the record travels at its own version 1; with versionsOf(PairFamily, 2)
        // the answer is 2 and nothing is written or read.
        const int v = versions ? versions->version(PairFamily, 1) : 1;
        return v >= 0 && v <= 1;
    }
};

// The failure messages a check reports, intercepted so that the test itself passes.
QString failuresOf(const std::function<void()>& check)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Must run while the reporter is in scope: its destructor hands reporting back to the real
        // test. Failures raised on another thread are not intercepted.
        check();
    }
    QString texts;
    for (int i = 0; i < results.size(); ++i)
        texts += QString::fromStdString(results.GetTestPartResult(i).message()) + QLatin1Char('\n');
    // Empty exactly when nothing was reported, as each message adds at least its newline.
    return texts;
}

class FamilyChecks : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a fault switched on in one test does not leak into the
    // next one in the process.
    void TearDown() override
    {
        Pair::binarySkipsLast = false;
        Pair::jsonSkipsLast = false;
    }
};

} // namespace

TEST_F(FamilyChecks, soundValuesPass)
{
    EXPECT_EQ(failuresOf([] {
                  checkRecords(PairFamily, 1, {{record(Pair(1, 2)), 2, "Pair:\n- First = 1- Second = 2"}});
                  // The second row uses starting values because version 2 carries no bytes: only
                  // Pair(0, 0) can equal a fresh record that read nothing.
                  checkWire({{record(Pair(1, 2)), "01 02"}, {record(Pair()), "", versionsOf(PairFamily, 2)}});
              }),
              QString());
}

TEST_F(FamilyChecks, aBinaryReaderThatStopsShortFailsThoughTheWriterIsRight)
{
    Pair::binarySkipsLast = true;
    const QString failures = failuresOf([] { checkRecords(PairFamily, 1, {{record(Pair(1, 2)), 2}}); });
    // The shortened form 01 still satisfies a reader that wants one byte, so the read that ought
    // to fail succeeds.
    EXPECT_TRUE(failures.contains("one byte short")) << failures.toStdString();
    // The read-back record holds 1 and 0 and writes 01 00 instead of 01 02. This shows only
    // because the second field is not zero.
    EXPECT_TRUE(failures.contains("01 00")) << failures.toStdString();
    EXPECT_FALSE(failuresOf([] { checkWire({{record(Pair(1, 2)), "01 02"}}); }).isEmpty());
}

TEST_F(FamilyChecks, aJsonReaderThatSkipsAMemberFails)
{
    Pair::jsonSkipsLast = true;
    // The fresh record keeps second at 0, so its JSON differs from that of Pair(1, 2).
    EXPECT_FALSE(failuresOf([] { checkRecords(PairFamily, 1, {{record(Pair(1, 2)), 2}}); }).isEmpty());
}

TEST_F(FamilyChecks, wrongBytesSizesAndTextsFail)
{
    // One slip per call, so that each kind of mistake is shown to fail without help from another.
    EXPECT_FALSE(failuresOf([] { checkWire({{record(Pair(1, 2)), "01 03"}}); }).isEmpty());
    EXPECT_FALSE(failuresOf([] { checkRecords(PairFamily, 1, {{record(Pair(1, 2)), 3}}); }).isEmpty());
    EXPECT_FALSE(failuresOf([] { checkRecords(PairFamily, 1, {{record(Pair(1, 2)), 2, "Pair:\n- First = 1"}}); })
                     .isEmpty());
}

TEST_F(FamilyChecks, aBitfieldItemAtTheWrongBitOrUnderTheWrongKeyFails)
{
    const std::vector<BitRow> status = {{"TimedOut", "timed_out", 0},    {"Corrupted", "corrupted", 1},
                                        {"Invalid", "invalid", 2},       {"OutOfBound", "out_of_bound", 3},
                                        {"Flat", "flat", 4},             {"Noisy", "noisy", 5},
                                        {"Inconsistent", "inconsistent", 6}, {"Degraded", "degraded", 7}};
    EXPECT_EQ(failuresOf([&] { checkBitfield<qual::Status>(status); }), QString());

    std::vector<BitRow> shifted = status;
    // Moves OutOfBound from mask 0x08 to 0x10, which is the bit of Flat: setting it then turns on
    // the flat member and leaves out_of_bound unset.
    shifted[3].shift = 4;
    EXPECT_FALSE(failuresOf([&] { checkBitfield<qual::Status>(shifted); }).isEmpty());
    std::vector<BitRow> renamed = status;
    // The bit stays right; the sorted key list no longer matches the keys of the JSON form.
    renamed[5].key = "noise";
    EXPECT_FALSE(failuresOf([&] { checkBitfield<qual::Status>(renamed); }).isEmpty());
}
