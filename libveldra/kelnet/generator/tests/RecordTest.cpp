// The value classes generated from the kitchen-sink test family: records,
// enums and bitfields with their binary, JSON and text forms.
#include "WarningLog.h"

#include <kitchenbasewire/Embedded.h>
#include <kitchensinkwire/AllScalars.h>
#include <kitchensinkwire/Everything.h>
#include <kitchensinkwire/FamilyVersion.h>
#include <kitchensinkwire/Flags.h>
#include <kitchensinkwire/Gated.h>
#include <kitchensinkwire/Huge.h>
#include <kitchensinkwire/Level.h>
#include <kitchensinkwire/Lone.h>
#include <kitchensinkwire/Mode.h>
#include <kitchensinkwire/Single.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

constexpr int SinkId = 241;
constexpr int BaseId = 240;

// A version table with given entries; other families get their default.
class Versions : public kelnetqt::SerializationVersion
{
public:
    // Takes pairs of family id and version. A later pair with the same id replaces the earlier
    // one, as QMap::insert does.
    Versions(std::initializer_list<std::pair<int, int>> entries)
    {
        for (const auto& entry : entries)
            m_entries.insert(entry.first, entry.second);
    }
    // A family without an entry gets the default passed in by the caller, so an empty table leaves
    // the choice to the record being written.
    int version(int familyId, int defaultVersion) const override
    {
        return m_entries.value(familyId, defaultVersion);
    }

private:
    QMap<int, int> m_entries;
};

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// fromHex skips characters that are not hex digits, so the spaces in the test tables are free
// grouping.
QByteArray bytesOf(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Text that does not parse gives an empty object, not an error: a typo in a literal would act like
// missing members.
QJsonObject objectOf(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The count 0x0506 has two different bytes, so its order shows: 06 05 on the wire, and 1286 in the
// text form.
kbase::Embedded sampleEmbedded()
{
    return kbase::Embedded(0x0506, 9, kbase::Shade::Dim);
}

// Gives the fields values that differ from their starting values, so the bytes show which fields
// were written. For the one-byte fields 1 to 4 the value also names the field.
ksink::Gated sampleGated()
{
    ksink::Gated gated;
    gated.setAlways(1);
    gated.setRetired(2);
    gated.setWindow(3);
    gated.setAdded(4);
    gated.setEmbedded(sampleEmbedded());
    gated.setMaybe(kelnetqt::Optional<quint8>(8));
    return gated;
}

} // namespace

// --- version gate ------------------------------------------------------------------------

struct GateCase
{
    const char* name;
    std::optional<int> sinkVersion; // no table at all when neither is given
    std::optional<int> baseVersion;
    const char* bytes;
};

class VersionGate : public ::testing::TestWithParam<GateCase>
{
};

// Writes the sample with the table of the case, compares the bytes, then reads them back with the
// same table. The bytes carry no version and no field marks, so reading with another table would
// put values into the wrong fields.
TEST_P(VersionGate, movesExactlyTheFieldsWhoseRangeHoldsTheWireVersionOfTheirOwnFamily)
{
    const GateCase& c = GetParam();
    const bool noTable = !c.sinkVersion && !c.baseVersion;
    // Starts empty and is replaced as a whole below. When both versions are given, the second
    // assignment therefore has to name both again.
    Versions versions({});
    if (c.sinkVersion)
        versions = Versions({{SinkId, *c.sinkVersion}});
    if (c.baseVersion)
        versions = c.sinkVersion ? Versions({{SinkId, *c.sinkVersion}, {BaseId, *c.baseVersion}})
                                 : Versions({{BaseId, *c.baseVersion}});
    // No table and a table without an entry are different inputs, though both end at the record's
    // own version.
    const kelnetqt::SerializationVersion* table = noTable ? nullptr : &versions;

    const QByteArray written = sampleGated().toBinary(table);
    // Both sides go through hexOf, so the grouping of the expected text does not matter and a
    // failure prints readable hex.
    EXPECT_EQ(hexOf(written), hexOf(bytesOf(c.bytes)));

    // Reading the same bytes at the same versions fills what travelled and
    // keeps every other field at its starting value.
    ksink::Gated read;
    ASSERT_TRUE(read.fromBinary(written, table));
    // Writing again compares the fields that travelled; the others would differ from the sample.
    EXPECT_EQ(read.toBinary(table), written);
    const ksink::Gated fresh;
    // When no byte travelled, the record read must equal an untouched one.
    if (written.isEmpty()) {
        EXPECT_EQ(read, fresh);
    }
}

// For version1, 01 is always and 02 is retired; window and added stay out; 0605 09 02 is the
// nested record and 01 08 the present optional. At version 2 window's 03 takes the place of 02, at
// 3 added's 04 does. The nested record follows its own family: at 0 its level 09 is missing, and
// at 2 or -1 it adds no bytes while the fields around it still travel. If the outer family is
// closed, as at 4 or -1, nothing is written, whatever the nested version.
INSTANTIATE_TEST_SUITE_P(
    Matrix, VersionGate,
    ::testing::Values(
        // always, [retired <=1], [window ==2], [added >=3], embedded (count, [level >=1], shade), maybe
        GateCase{"noTable", std::nullopt, std::nullopt, "01 04 0605 09 02 01 08"},
        GateCase{"version0", 0, std::nullopt, "01 02 0605 09 02 01 08"},
        GateCase{"version1", 1, std::nullopt, "01 02 0605 09 02 01 08"},
        GateCase{"version2", 2, std::nullopt, "01 03 0605 09 02 01 08"},
        GateCase{"version3", 3, std::nullopt, "01 04 0605 09 02 01 08"},
        GateCase{"aboveOwnVersion", 4, std::nullopt, ""},
        GateCase{"negative", -1, std::nullopt, ""},
        GateCase{"nestedBelowItsField", 3, 0, "01 04 0605 02 01 08"},
        GateCase{"nestedAboveItsVersion", 3, 2, "01 04 01 08"},
        GateCase{"nestedNegative", 3, -1, "01 04 01 08"},
        GateCase{"outerClosedInnerOpen", -1, 1, ""},
        GateCase{"onlyNestedTable", std::nullopt, 0, "01 04 0605 02 01 08"}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST(VersionGateRead, aboveTheFamilyVersionAnyBytesReadAsNothingAndSucceed)
{
    const Versions newer({{SinkId, 4}});
    // Starts from a filled record to show that such a read leaves the values alone instead of
    // resetting them.
    ksink::Gated gated = sampleGated();
    EXPECT_TRUE(gated.fromBinary(QByteArray(), &newer));
    EXPECT_TRUE(gated.fromBinary(bytesOf("ff ff ff"), &newer));
    EXPECT_EQ(gated, sampleGated());
}

TEST(VersionGateRead, shortDataFailsAndLaterFieldsReadZero)
{
    ksink::Gated gated;
    // Without a table retired and window are skipped, so 07 goes to always and 09 to added. The
    // data then ends: the nested count reads 0, not its starting value 7, and the missing presence
    // byte makes the optional absent. The values read before the end stay in the record although
    // the result is false.
    EXPECT_FALSE(gated.fromBinary(bytesOf("07 09"), nullptr));
    EXPECT_EQ(gated.always(), 7);
    EXPECT_EQ(gated.added(), 9);
    EXPECT_EQ(gated.embedded().count(), 0);
    EXPECT_FALSE(gated.maybe().isPresent());

    // Bytes to spare after the last field are not looked at.
    ksink::Gated longer;
    // The record ends where its last field ends, so it can be followed by other data.
    EXPECT_TRUE(longer.fromBinary(sampleGated().toBinary(nullptr) + bytesOf("aa bb"), nullptr));
    EXPECT_EQ(longer.embedded(), sampleEmbedded());
}

TEST(VersionGateRead, aZeroPresenceByteMakesAPresentOptionalAbsent)
{
    ksink::Gated gated = sampleGated();
    ASSERT_TRUE(gated.maybe().isPresent());
    // The last byte is the presence byte; with 00 no value follows it. The second read has 01 and
    // then 2a, which is 42, and makes the same optional present again.
    ASSERT_TRUE(gated.fromBinary(bytesOf("01 04 0605 09 02 00"), nullptr));
    EXPECT_FALSE(gated.maybe().isPresent());
    ASSERT_TRUE(gated.fromBinary(bytesOf("01 04 0605 09 02 01 2a"), nullptr));
    EXPECT_EQ(gated.maybe(), kelnetqt::Optional<quint8>(42));
}

TEST(VersionGateRead, aFieldOfTheFamilysCurrentVersionOnlyMovesNoLaterThanItsVersionMax)
{
    // "window" travels at version 2 only: never at the own version 3, yet it is
    // compared, written to JSON and shown in the text.
    ksink::Gated a;
    ksink::Gated b;
    b.setWindow(5);
    // The two records differ in memory but not on the wire, so equal bytes do not prove equal
    // records.
    EXPECT_EQ(a.toBinary(nullptr), b.toBinary(nullptr));
    EXPECT_NE(a, b);
    EXPECT_EQ(b.toJson().toObject().value(QStringLiteral("window")).toInt(), 5);
    EXPECT_TRUE(b.toString().contains(QStringLiteral("- Window = 5")));
}

// --- constructors and accessors -------------------------------------------------------------

TEST(RecordShape, startingValuesApplyNumericBoolAndEnumDefaults)
{
    // Fields with a default in the definition start there, the others at 0. The defaults are also
    // what a JSON null brings back, while a missing member does not.
    const ksink::AllScalars scalars;
    EXPECT_TRUE(scalars.flag());
    EXPECT_EQ(scalars.tiny(), -5);
    EXPECT_EQ(scalars.colorRgba(), 4294967295u);
    EXPECT_EQ(scalars.voltage1v2(), 1.0f);
    EXPECT_EQ(scalars.pDop(), 0.25);
    EXPECT_EQ(scalars.raw8(), 0);

    const ksink::Everything everything;
    EXPECT_EQ(everything.colour().value(), ksink::Colour::Blue);
    EXPECT_EQ(everything.level().value(), ksink::Level::Unknown);
    EXPECT_EQ(everything.scalars(), scalars);
    EXPECT_EQ(everything.embedded().count(), 7);
    EXPECT_FALSE(everything.optFloat().isPresent());
    EXPECT_EQ(everything.arrNumbers()[0], 0);
    // Array elements are built by their own constructor, so a nested record inside an array starts
    // with its defaults too.
    EXPECT_EQ(everything.arrEmbedded()[1].count(), 7);
    EXPECT_EQ(everything.flags().flags(), 0);
    EXPECT_TRUE(everything.vecEmbedded().isEmpty());
}

TEST(RecordShape, accessorsPassScalarsEnumsAndBitfieldsByValueAndTheRestByReference)
{
    // These checks run in the compiler: the calls inside decltype are never executed. Changing how
    // an accessor returns its value breaks the build here.
    static_assert(std::is_same_v<decltype(ksink::Everything().mode()), ksink::Mode>);
    static_assert(std::is_same_v<decltype(ksink::Everything().flags()), ksink::Flags>);
    static_assert(std::is_same_v<decltype(ksink::AllScalars().big()), qint64>);
    static_assert(std::is_same_v<decltype(ksink::Everything().text()), const kelnetqt::String<5>&>);
    static_assert(std::is_same_v<decltype(ksink::Everything().optLevel()), const kelnetqt::Optional<ksink::Level>&>);
    static_assert(std::is_same_v<decltype(ksink::Everything().vecTexts()),
                                 const kelnetqt::Vector<kelnetqt::String<4>, 2>&>);
    static_assert(std::is_same_v<decltype(ksink::Everything().arrMarks()), const kelnetqt::Array<kbase::Marks, 2>&>);
    static_assert(std::is_same_v<decltype(ksink::Everything().embedded()), const kbase::Embedded&>);
    static_assert(std::is_same_v<decltype(ksink::Everything().editEmbedded()), kbase::Embedded&>);
    // Setters follow the same split: a number comes by value, a nested record by const reference.
    static_assert(std::is_same_v<decltype(&ksink::AllScalars::setBig), void (ksink::AllScalars::*)(qint64)>);
    static_assert(std::is_same_v<decltype(&ksink::Everything::setEmbedded),
                                 void (ksink::Everything::*)(const kbase::Embedded&)>);

    ksink::Everything everything;
    // The edit accessors return references into the record, so the append and the nested setter
    // need no set call afterwards.
    everything.editVecNumbers().append(3);
    everything.editEmbedded().setLevel(4);
    everything.setText(QStringLiteral("longer than five"));
    EXPECT_EQ(everything.vecNumbers().size(), 1);
    EXPECT_EQ(everything.embedded().level(), 4);
    EXPECT_EQ(everything.text().value(), QStringLiteral("longer than five")); // not cut in memory
}

TEST(RecordShape, holdsTheSameNamedRecordOfAnotherFamily)
{
    // decay_t strips the const reference from the accessor's type. Both families have a record of
    // this name, and the namespace keeps them apart.
    static_assert(std::is_same_v<std::decay_t<decltype(ksink::FamilyVersion().base())>, kbase::FamilyVersion>);
    ksink::FamilyVersion record;
    record.editBase().setVersion(0x0102);
    record.setLone(ksink::Lone::Only);
    // 0x0102 goes low byte first as 02 01; the enum item adds 00. In the text below the same
    // number is 258.
    EXPECT_EQ(hexOf(record.toBinary(nullptr)), QStringLiteral("02 01 00"));
    EXPECT_EQ(record.toString(),
              QStringLiteral("FamilyVersion:\n- Base = FamilyVersion:\n- Version = 258- Lone = Lone = Only"));

    // The one-item enum reads any byte but 0 as 1.
    ksink::FamilyVersion read;
    // The two literals join into 020107: two bytes for the version, then 07 for the enum.
    ASSERT_TRUE(read.fromBinary(bytesOf("0201" "07"), nullptr));
    EXPECT_EQ(read.base(), record.base());
    EXPECT_EQ(read.lone().toInt(), 1);
}

TEST(RecordShape, allFieldsConstructorLeavesOutRetiredFields)
{
    // Gated: always, added, embedded, maybe; "retired" and "window" (versionMax 1
    // and 2, below the family's 3) are left out and keep their starting values.
    const ksink::Gated gated(1, 4, sampleEmbedded(), kelnetqt::Optional<quint8>(8));
    EXPECT_EQ(gated.always(), 1);
    EXPECT_EQ(gated.retired(), 0);
    EXPECT_EQ(gated.window(), 0);
    EXPECT_EQ(gated.added(), 4);
    EXPECT_EQ(gated.embedded(), sampleEmbedded());
    // A fifth argument is refused, so code that still passes a retired field does not compile.
    static_assert(!std::is_constructible_v<ksink::Gated, quint8, quint8, quint8, kbase::Embedded,
                                           kelnetqt::Optional<quint8>>);
}

TEST(RecordEquality, comparesEveryFieldAndNeverEqualsANaN)
{
    ksink::AllScalars a;
    ksink::AllScalars b = a;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.setCounter(1);
    EXPECT_FALSE(a == b);

    ksink::AllScalars nan;
    nan.setVoltage1v2(std::numeric_limits<float>::quiet_NaN());
    // The copy holds the same NaN, yet a NaN differs from itself, so a record with one is unequal
    // even to its own copy. Do not use equality to look for such a record.
    const ksink::AllScalars copy = nan;
    EXPECT_FALSE(nan == copy);
    EXPECT_TRUE(nan != copy);

    ksink::Everything withNan;
    // The comparison goes into array elements as well, so a NaN deep in the record has the same
    // effect.
    withNan.editArrFloats()[1] = std::nanf("");
    EXPECT_NE(withNan, ksink::Everything(withNan));

    ksink::Gated retiredDiffers;
    // The retired field is compared although the current version does not write it.
    retiredDiffers.setRetired(9);
    EXPECT_NE(retiredDiffers, ksink::Gated());

    // Ordering is that of the binary forms written with no version table.
    EXPECT_TRUE(ksink::Gated() < sampleGated());
    // The first byte decides here: always is 0 in the fresh record and 1 in the sample.
    EXPECT_TRUE(sampleGated() > ksink::Gated());
}

// --- JSON -------------------------------------------------------------------------------------

TEST(RecordJson, writesEveryFieldUnderItsSnakeKeyAndLeavesOutAbsentOptionals)
{
    // Installed before the conversion, so that a warning raised while writing would be caught.
    WarningLog capture;
    ksink::Everything everything;
    everything.editScalars().setColorRgba(4294967295u);
    everything.setOptText(kelnetqt::Optional<kelnetqt::String<8>>(QStringLiteral("here")));
    const QJsonObject json = everything.toJson().toObject();

    // Of the optionals opt_text alone is set, so it is the one opt_ key in the list.
    QStringList keys = json.keys();
    keys.sort();
    EXPECT_EQ(keys.join(QLatin1Char(' ')),
              QStringLiteral("added arr_embedded arr_floats arr_marks arr_modes arr_numbers arr_texts base_marks "
                             "base_shade colour embedded flags huge level mode opt_text retired scalars single text "
                             "vec_embedded vec_flags vec_floats vec_levels vec_numbers vec_texts window"));
    const QJsonObject scalars = json.value(QStringLiteral("scalars")).toObject();
    // An unsigned 32-bit number is written to JSON as the signed number with the same bits, so
    // 4294967295 becomes -1. Reading turns it back, which the comparison at the end relies on.
    EXPECT_EQ(scalars.value(QStringLiteral("color_rgba")).toInteger(), -1);
    // Key words also break between letters and digits, so A0Temperature becomes a_0_temperature
    // and Voltage1v2 becomes voltage_1v_2.
    EXPECT_EQ(scalars.value(QStringLiteral("a_0_temperature")).toInteger(), 0);
    EXPECT_TRUE(scalars.contains(QStringLiteral("collisions_count_10g")));
    EXPECT_TRUE(scalars.contains(QStringLiteral("current_obc_time_us")));
    EXPECT_TRUE(scalars.contains(QStringLiteral("voltage_1v_2")));
    EXPECT_TRUE(scalars.contains(QStringLiteral("p_dop")));
    EXPECT_EQ(json.value(QStringLiteral("colour")).toString(), QStringLiteral("Blue"));
    EXPECT_EQ(json.value(QStringLiteral("opt_text")).toString(), QStringLiteral("here"));
    EXPECT_TRUE(capture.warnings().isEmpty());

    ksink::Everything back;
    // Absent optionals have no key. Reading keeps what the target holds for a missing key, so the
    // fresh target needs its optionals absent for the result to be equal.
    back.fromJson(json);
    EXPECT_EQ(back, everything);
}

TEST(RecordJson, missingAndNullMembersFollowTheirFieldKind)
{
    WarningLog capture;
    ksink::Everything everything;
    // These fields get values other than their starting ones first; otherwise a kept value could
    // not be told from a reset one.
    everything.setOptFloat(kelnetqt::Optional<float>(2.5f));
    everything.setOptEmbedded(kelnetqt::Optional<kbase::Embedded>(sampleEmbedded()));
    everything.setText(QStringLiteral("abc"));
    everything.editVecNumbers() = {1, 2};

    // Missing keys: an optional keeps its value; a record reads from an
    // undefined value, so its scalars become 0 whatever their defaults.
    ASSERT_TRUE(everything.fromJson(objectOf(R"({"opt_embedded": null})")));
    EXPECT_EQ(everything.optFloat(), kelnetqt::Optional<float>(2.5f));
    EXPECT_FALSE(everything.optEmbedded().isPresent());
    // The constructor's defaults are true, -5 and 1.0; after reading a missing record they are
    // gone.
    EXPECT_FALSE(everything.scalars().flag());
    EXPECT_EQ(everything.scalars().tiny(), 0);
    EXPECT_EQ(everything.scalars().voltage1v2(), 0.0f);
    EXPECT_EQ(everything.embedded().count(), 0);
    EXPECT_TRUE(everything.text().value().isEmpty());
    EXPECT_TRUE(everything.vecNumbers().isEmpty());
    EXPECT_EQ(everything.arrNumbers()[0], 0);
    // A missing enum member logs the enum's warning with an empty text and
    // reads as item 0: the field's "default" (Blue) is the constructor's only.
    EXPECT_EQ(everything.colour().value(), ksink::Colour::Red);
    EXPECT_EQ(everything.level().value(), ksink::Level::Unknown);
    // take also empties the log, so the next part starts without these entries. The checks use
    // contains because several enum fields warn in the same call.
    const QStringList warnings = capture.take();
    EXPECT_TRUE(warnings.contains(QStringLiteral("No matching value in Colour enum for \"\"")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("No matching value in Mode enum for \"\"")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("No matching value in Shade enum for \"\"")));

    // Null members: records, strings and vectors take their starting values
    // silently, enums item 0; numbers read 0; an optional becomes absent.
    ASSERT_TRUE(everything.fromJson(objectOf(R"({"scalars": null, "embedded": null, "colour": null,
        "mode": null, "level": null, "base_shade": null, "opt_float": null, "text": null,
        "added": null, "vec_numbers": null})")));
    // In contrast to the missing member above, null brings back the defaults: true and -5 again,
    // and 7 for the nested count.
    EXPECT_TRUE(everything.scalars().flag());
    EXPECT_EQ(everything.scalars().tiny(), -5);
    EXPECT_EQ(everything.embedded().count(), 7);
    EXPECT_EQ(everything.colour().value(), ksink::Colour::Red);
    EXPECT_FALSE(everything.optFloat().isPresent());
    EXPECT_EQ(everything.added(), 0u);
    capture.take();

    // A value that is not an object reads as an empty object.
    ksink::AllScalars scalars;
    // Succeeds and still changes the record: flag starts as true and becomes false, as with an
    // empty object.
    EXPECT_TRUE(scalars.fromJson(QJsonValue(42)));
    EXPECT_FALSE(scalars.flag());
}

TEST(RecordJson, numbersFollowTheHelperRules)
{
    ksink::AllScalars scalars;
    // -1 becomes the largest unsigned number and 300 keeps its low byte, 300 - 256 = 44. A
    // fraction, a number in quotes, and a number where a boolean is wanted read as 0 or false
    // without being rounded or converted.
    scalars.fromJson(objectOf(R"({"color_rgba": -1, "raw_8": 300, "counter": 1.5, "tiny": "7", "flag": 1})"));
    EXPECT_EQ(scalars.colorRgba(), 4294967295u);
    EXPECT_EQ(scalars.raw8(), 44);
    EXPECT_EQ(scalars.counter(), 0);
    EXPECT_EQ(scalars.tiny(), 0);
    EXPECT_FALSE(scalars.flag());
}

TEST(RecordJson, vectorsKeepEveryElementAndArraysTheirSize)
{
    ksink::Everything everything;
    // Five elements go into a vector whose limit is 3. The limit is applied when writing binary,
    // not in memory and not in JSON, so the three sizes below differ.
    everything.editVecNumbers() = {1, 2, 3, 4, 5};
    const QByteArray binary = everything.toBinary(nullptr);
    ksink::Everything read;
    ASSERT_TRUE(read.fromBinary(binary, nullptr));
    EXPECT_EQ(read.vecNumbers().size(), 3); // the binary form holds at most 3

    const QJsonObject json = everything.toJson().toObject();
    EXPECT_EQ(json.value(QStringLiteral("vec_numbers")).toArray().size(), 5);
    ksink::Everything fromJson;
    fromJson.fromJson(json);
    EXPECT_EQ(fromJson.vecNumbers().size(), 5);

    // A shorter JSON array leaves no old elements behind: the second one reads as 0, and the size
    // stays fixed.
    fromJson.fromJson(objectOf(R"({"arr_numbers": [7]})"));
    EXPECT_EQ(fromJson.arrNumbers()[0], 7);
    EXPECT_EQ(fromJson.arrNumbers()[1], 0);
}

// --- text ----------------------------------------------------------------------------------------

TEST(RecordText, fieldPartsFollowOneAnotherWithoutSeparator)
{
    // A line break follows the record name, but the fields run on without one. Numbers with a
    // fraction have six decimals.
    EXPECT_EQ(ksink::AllScalars().toString(),
              QStringLiteral("AllScalars:\n- Flag = true- Tiny = -5- Raw8 = 0- A0Temperature = 0"
                             "- CollisionsCount10g = 0- Counter = 0- ColorRgba = 4294967295- Big = 0"
                             "- CurrentObcTimeUs = 0- Voltage1v2 = 1.000000- PDop = 0.250000"));
    // The label comes from the field and the rest from the value's own text. An enum names itself
    // there, hence "Shade = Shade = Dim".
    EXPECT_EQ(sampleGated().toString(),
              QStringLiteral("Gated:\n- Always = 1- Retired = 2- Window = 3- Added = 4"
                             "- Embedded = Embedded:\n- Count = 1286- Level = 9- Shade = Shade = Dim- Maybe = 8"));
    // An absent optional leaves its label with nothing behind it.
    EXPECT_EQ(ksink::Gated().toString(),
              QStringLiteral("Gated:\n- Always = 0- Retired = 0- Window = 0- Added = 0"
                             "- Embedded = Embedded:\n- Count = 7- Level = 0- Shade = Shade = Light- Maybe = "));

    ksink::Everything everything;
    everything.editVecTexts() = {QStringLiteral("a"), QStringLiteral("b")};
    // Ready is bit 4, after the four bits of the nibble, so the text shows 0x10.
    everything.editFlags().setReady(true);
    const QString text = everything.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Everything:\n- Scalars = AllScalars:\n- Flag = true")));
    // Elements are separated by line breaks, with none after the last, so the next label follows
    // directly.
    EXPECT_TRUE(text.contains(QStringLiteral("- VecTexts = a\nb- VecLevels = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("- Flags = Flags = 0x10- Single = Single = 0x0")));
    EXPECT_TRUE(text.contains(QStringLiteral("- Colour = Colour = Blue")));
    EXPECT_TRUE(text.contains(QStringLiteral("- OptFloat = - OptText = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("- ArrNumbers = 0\n0- ArrFloats = 0.000000\n0.000000")));
}

// --- enums ---------------------------------------------------------------------------------------

struct EnumByteCase
{
    const char* name;
    int items; // 1 (Lone), 2 (Mode) or 5 (Level)
    // Passed to fromInt, so it may lie outside the items or be negative.
    int value;
    const char* written;
    // What toInt gives after the value was written and read. It differs from the input when the
    // byte cannot hold it.
    int readBack;
};

class EnumBinary : public ::testing::TestWithParam<EnumByteCase>
{
};

template <typename Enum>
void checkEnumBytes(const EnumByteCase& c)
{
    // At version -1 a record of this family writes nothing. An enum written on its own must ignore
    // the table and still give its byte.
    const Versions closed({{SinkId, -1}});
    Enum value;
    value.fromInt(c.value);
    EXPECT_EQ(hexOf(value.toBinary(&closed)), QString::fromLatin1(c.written));
    Enum read;
    // Written without a table this time; the value read back shows what the single byte kept of
    // the number.
    ASSERT_TRUE(read.fromBinary(value.toBinary(nullptr), nullptr));
    EXPECT_EQ(read.toInt(), c.readBack);
}

TEST_P(EnumBinary, writesOneByteOrABoolByteWithoutAGate)
{
    // The number of items picks the class at run time, since a template argument cannot come from
    // the table. The default branch stands for the 5 items of Level.
    switch (GetParam().items) {
    case 1:
        checkEnumBytes<ksink::Lone>(GetParam());
        break;
    case 2:
        checkEnumBytes<ksink::Mode>(GetParam());
        break;
    default:
        checkEnumBytes<ksink::Level>(GetParam());
    }
}

// 300 is 0x12c, so the byte is 2c and reads back as 44. 200 comes back as 200 and not as -56, so
// the byte is unsigned. Enums with one or two items write a boolean: 5, -3 and 300 all become 01.
INSTANTIATE_TEST_SUITE_P(
    Table, EnumBinary,
    ::testing::Values(EnumByteCase{"lowByteOf300", 5, 300, "2c", 44},
                      EnumByteCase{"byteC8ReadsUnsigned", 5, 200, "c8", 200},
                      EnumByteCase{"reservedValueTravels", 5, 2, "02", 2},
                      EnumByteCase{"twoItemsZero", 2, 0, "00", 0},
                      EnumByteCase{"twoItemsAnyOtherIsOne", 2, 5, "01", 1},
                      EnumByteCase{"twoItemsNegative", 2, -3, "01", 1},
                      EnumByteCase{"oneItemZero", 1, 0, "00", 0},
                      EnumByteCase{"oneItemAnyOtherIsOne", 1, 300, "01", 1}),
    [](const ::testing::TestParamInfo<EnumByteCase>& info) { return std::string(info.param.name); });

TEST(EnumClass, valuesNamesAndWarnings)
{
    // The count includes the reserved position 2, which has no name but keeps Ce at 3.
    static_assert(ksink::Level::Count == 5);
    static_assert(ksink::Level::Unknown == 0 && ksink::Level::Low == 1 && ksink::Level::Ce == 3
                  && ksink::Level::UtmProbe75Mhz == 4);
    static_assert(ksink::Mode::Count == 2);
    WarningLog capture;

    ksink::Level level(ksink::Level::Ce);
    EXPECT_EQ(level.valueToString(), QStringLiteral("Ce"));
    EXPECT_EQ(level.toJson().toString(), QStringLiteral("Ce"));
    EXPECT_EQ(level.toString(), QStringLiteral("Level = Ce"));

    // Names are matched by exact case, and a failed lookup leaves the old value in place.
    EXPECT_FALSE(level.valueFromString(QStringLiteral("CE")));
    EXPECT_EQ(level.value(), ksink::Level::Ce);
    EXPECT_FALSE(level.fromJson(QJsonValue(QStringLiteral("ce"))));
    // A JSON number is not taken as an item number. It reads as an empty text, which is why the
    // third warning has empty quotes.
    EXPECT_FALSE(level.fromJson(QJsonValue(3)));
    EXPECT_EQ(capture.take(), QStringList({QStringLiteral("No matching value in Level enum for \"CE\""),
                                           QStringLiteral("No matching value in Level enum for \"ce\""),
                                           QStringLiteral("No matching value in Level enum for \"\"")}));

    EXPECT_TRUE(level.valueFromString(QStringLiteral("UtmProbe75Mhz")));
    EXPECT_EQ(level.toInt(), 4);

    // The reserved position 2 and numbers beyond the items have no name.
    EXPECT_TRUE(level.fromInt(2));
    EXPECT_TRUE(level.valueToString().isEmpty());
    EXPECT_EQ(level.toJson().toString(), QString());
    EXPECT_EQ(level.toString(), QStringLiteral("Level = "));
    level = ksink::Level::Value(300);
    // In memory the full 300 is kept; the cut to one byte belongs to the binary form.
    EXPECT_EQ(level.toInt(), 300);
    EXPECT_TRUE(level.valueToString().isEmpty());
    // Three entries for 2, because valueToString, toJson and toString each look up the name. toInt
    // needs no name and adds none.
    EXPECT_EQ(capture.take(), QStringList({QStringLiteral("No matching value in Level enum value 2"),
                                           QStringLiteral("No matching value in Level enum value 2"),
                                           QStringLiteral("No matching value in Level enum value 2"),
                                           QStringLiteral("No matching value in Level enum value 300")}));

    // The conversion to Value lets an enum compare with an item.
    const ksink::Mode on(ksink::Mode::On);
    EXPECT_TRUE(on == ksink::Mode::On);
    EXPECT_TRUE(on == ksink::Mode(ksink::Mode::On));
    EXPECT_EQ(ksink::Mode().value(), ksink::Mode::Off);
}

// --- bitfields -----------------------------------------------------------------------------------

TEST(BitfieldClass, storageFollowsTheWidthOfAllItems)
{
    // The widths add up: 4 + 1 + 1 + 9 + 1 = 16 bits with the reserved one, so quint16. One bit is
    // stored as bool, and the two bits of Marks take a whole byte.
    static_assert(std::is_same_v<decltype(ksink::Flags().flags()), quint16>);
    static_assert(std::is_same_v<decltype(ksink::Single().flags()), bool>);
    static_assert(std::is_same_v<decltype(ksink::Huge().flags()), quint64>);
    static_assert(std::is_same_v<decltype(kbase::Marks().flags()), quint8>);
    // An item gets the smallest type that holds its width: 9 bits do not fit in a byte.
    static_assert(std::is_same_v<decltype(ksink::Flags().wide()), quint16>);
    static_assert(std::is_same_v<decltype(ksink::Flags().nibble()), ksink::Nibble>);
    static_assert(std::is_same_v<decltype(ksink::Huge().high()), quint32>);

    ksink::Single single;
    single.setOn(true);
    EXPECT_EQ(hexOf(single.toBinary(nullptr)), QStringLiteral("01"));
    ksink::Huge huge;
    // high takes the upper 32 bits, so its bytes come last on the wire, low byte first.
    huge.setHigh(0x01020304u);
    huge.setLow(0xffffffffu);
    EXPECT_EQ(hexOf(huge.toBinary(nullptr)), QStringLiteral("ff ff ff ff 04 03 02 01"));
    // The hex text has no leading zeros, so the 01 at the top shows as a single 1.
    EXPECT_EQ(huge.toString(), QStringLiteral("Huge = 0x1020304ffffffff"));
    EXPECT_EQ(huge.high(), 0x01020304u);
}

TEST(BitfieldClass, itemsSitFromBitZeroUpAndSettersCutToTheirWidth)
{
    ksink::Flags flags;
    ksink::Nibble seventeen;
    // 17 is binary 10001. Its fifth bit would land on the ready bit if the setter did not cut the
    // value to four bits.
    seventeen.fromInt(17);
    flags.setNibble(seventeen);
    EXPECT_EQ(flags.flags(), 0x0001);
    EXPECT_EQ(flags.nibble().toInt(), 1);

    flags.setReady(true);
    flags.setWide(0x3ff); // 9 bits wide: the top bit is cut
    flags.setHdmiError(true);
    // The nine wide bits start at bit 6, above the nibble, ready and the reserved bit: 0x1ff
    // shifted by 6 is 0x7fc0. The sum is 0xffd1, with bit 5 still clear.
    EXPECT_EQ(flags.flags(), 0x0001 | 0x0010 | (0x1ff << 6) | 0x8000);
    // A setter first clears its own bits and leaves its neighbours alone: 0x8000, 0x0010 and
    // 0x0001 remain.
    flags.setWide(0);
    EXPECT_EQ(flags.flags(), 0x8011);
    flags.setReady(false);
    EXPECT_EQ(flags.flags(), 0x8001);
    EXPECT_EQ(hexOf(flags.toBinary(nullptr)), QStringLiteral("01 80"));

    // Bits without an item (the reserved bit 5) travel in the binary form and the text.
    ksink::Flags reserved;
    reserved.setFlags(0x0020);
    ksink::Flags read;
    ASSERT_TRUE(read.fromBinary(reserved.toBinary(nullptr), nullptr));
    EXPECT_EQ(read, reserved);
    EXPECT_EQ(read.toString(), QStringLiteral("Flags = 0x20"));
    EXPECT_EQ(ksink::Flags().toString(), QStringLiteral("Flags = 0x0"));
}

TEST(BitfieldClass, bitsNumberTheItemsByPosition)
{
    // These numbers count items, not bits. The reserved item takes number 2, so Wide is 3 although
    // it starts at bit 6.
    static_assert(ksink::Flags::Nibble == 0 && ksink::Flags::Ready == 1 && ksink::Flags::Wide == 3
                  && ksink::Flags::HdmiError == 4);
    WarningLog capture;
    EXPECT_EQ(ksink::Flags::toString(ksink::Flags::Wide), QStringLiteral("Wide"));
    // Numbers without a name give an empty text and no warning, unlike the enums above.
    EXPECT_EQ(ksink::Flags::toString(ksink::Flags::Bits(2)), QString()); // the reserved bit
    EXPECT_EQ(ksink::Flags::toString(ksink::Flags::Bits(17)), QString());
    EXPECT_EQ(ksink::Flags::fromString(QStringLiteral("HdmiError")), ksink::Flags::HdmiError);
    EXPECT_TRUE(capture.warnings().isEmpty());
    // An unknown name gives 0, which is also the number of Nibble. The warning is what tells the
    // two apart.
    EXPECT_EQ(ksink::Flags::fromString(QStringLiteral("wide")), ksink::Flags::Bits(0));
    EXPECT_EQ(capture.take(), QStringList({QStringLiteral("Unknown value \"wide\" for bitfield Flags")}));
}

TEST(BitfieldClass, jsonHasOneMemberPerNamedItem)
{
    WarningLog capture;
    ksink::Flags flags;
    flags.setFlags(0x0020); // the reserved bit only
    flags.setNibble(ksink::Nibble(ksink::Nibble::Two));
    // 300 fits in nine bits, whose largest value is 511, so nothing is cut.
    flags.setWide(300);
    const QJsonObject json = flags.toJson().toObject();
    EXPECT_EQ(json, objectOf(R"({"nibble": "Two", "ready": false, "wide": 300, "hdmi_error": false})"));

    // Reading sets every named item and nothing else: the reserved bit 5 keeps its value.
    ksink::Flags read;
    // Starting with all bits set shows which ones reading clears. Starting from 0, below, shows
    // which ones it sets.
    read.setFlags(0xffff);
    ASSERT_TRUE(read.fromJson(json));
    // 300 shifted by 6 is 0x4b00, so with the nibble 2 and the reserved bit the result is 0x4b22.
    EXPECT_EQ(read.flags(), 0x0002 | 0x0020 | (300 << 6));
    read.setFlags(0);
    ASSERT_TRUE(read.fromJson(json));
    EXPECT_EQ(read.flags(), 0x0002 | (300 << 6));
    EXPECT_TRUE(capture.warnings().isEmpty());

    // A missing enum member warns and reads 0; a null one reads 0 silently;
    // numbers are not booleans.
    read.setFlags(0xffff);
    ASSERT_TRUE(read.fromJson(objectOf(R"({"ready": 1, "wide": 2})")));
    // The missing nibble and hdmi_error are cleared, and ready is false because 1 is not a
    // boolean. What remains is 0x20 for the reserved bit and 2 << 6 = 0x80.
    EXPECT_EQ(read.flags(), 0x0020 | (2 << 6));
    EXPECT_EQ(capture.take(), QStringList({QStringLiteral("No matching value in Nibble enum for \"\"")}));
    ASSERT_TRUE(read.fromJson(objectOf(R"({"nibble": null, "ready": true})")));
    // The reserved 0x20 is still there, ready adds 0x10, and the missing wide is back to 0.
    EXPECT_EQ(read.flags(), 0x0030);
    EXPECT_TRUE(capture.warnings().isEmpty());

    // Bits beyond the last item (two items in a byte) keep their value too.
    kbase::Marks marks;
    // 0xfd has bit 0 set and bit 1 clear. Reading swaps these two and keeps the upper six, which
    // gives 0xfe.
    marks.setFlags(0xfd);
    ASSERT_TRUE(marks.fromJson(objectOf(R"({"first": false, "second": true})")));
    EXPECT_EQ(marks.flags(), 0xfe);

    // A bitfield field of a record reads into a fresh zero value: only the named items come back.
    ksink::Everything everything;
    everything.editFlags().setFlags(0x0020 | 0x0010);
    everything.editBaseMarks().setFlags(0xfd);
    ksink::Everything back;
    // Fills the target with ones to show that nothing of it survives: the field is replaced, not
    // merged as in the direct reads above.
    back.editFlags().setFlags(0xffff);
    ASSERT_TRUE(back.fromJson(everything.toJson()));
    EXPECT_EQ(back.flags().flags(), 0x0010);
    // 0xfd has six unnamed upper bits that JSON does not carry, so the first item, 0x01, is all
    // that returns.
    EXPECT_EQ(back.baseMarks().flags(), 0x01);
    capture.take();

    ksink::Huge huge;
    // A 32-bit item is written like a 32-bit field: as the signed number with the same bits, here
    // -1.
    huge.setHigh(4294967295u);
    EXPECT_EQ(huge.toJson().toObject().value(QStringLiteral("high")).toInteger(), -1);
}
