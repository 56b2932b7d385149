#pragma once

// Table-driven checks shared by the tests of the generated family libraries
// (the static library `familychecks`).
//
// How a family test uses it: its CMakeLists.txt links the library,
//
//     veldra_add_test(<group>_families_test SOURCES PowerTest.cpp ... LINKS powerwire familychecks)
//
// and each test is a table of the family's description, for example
//
//     #include "FamilyChecks.h"
//     using namespace familytest;
//
//     TEST(PowerFamily, IdentityAndMessages)
//     {
//         pwr::PowerFamily family;
//         checkFamily(family, 6, 2, 0x1234, "PowerFamily",
//                     {{1, "BatteryStatus", "pwr::BatteryStatus"}, {2, "GetBatteryStatus", {}}});
//     }
//     TEST(PowerFamily, Enums) { checkEnum<pwr::PowerStatus>({"Unknown"}); }
//     TEST(PowerFamily, Bitfields) { checkBitfield<pwr::BatteryFlags>({{"HighCycles", "high_cycles", 0, 1}}); }
//     TEST(PowerFamily, Records)
//     {
//         checkRecords(6, 2, {{record(pwr::BatteryStatus()), 40, "BatteryStatus:\n- ..."},
//                             {record(filledStatus()), 40}});
//         checkWire({{record(sampleStatus()), "04 01 FA 02"},
//                    {record(sampleStatus()), "04 01", versionsOf(6, 1)}});
//     }
//
// Rows hold values with non-default fields wherever the description allows:
// the read-back checks compare a fresh record with the value, so a field left
// at its starting value proves nothing about its reader.

#include <kelbaseqt/Serializable.h>
#include <kelbaseqt/SerializationVersion.h>
#include <kelnetqt/FamilyDispatcher.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <functional>
#include <memory>
#include <vector>

namespace familytest {

// A version table that answers a fixed version for some families.
class WireVersions : public kelnetqt::SerializationVersion
{
public:
    WireVersions() = default;
    WireVersions(int family, int version) { set(family, version); }
    void set(int family, int version) { m_versions.insert(family, version); }
    int version(int family, int defaultVersion) const override
    {
        return m_versions.value(family, defaultVersion);
    }

private:
    QMap<int, int> m_versions;
};

// A shared version table for a table row: `family` answers `version`.
std::shared_ptr<const kelnetqt::SerializationVersion> versionsOf(int family, int version);

// One message of a family: its id, its name and the class of its payload
// ("id::DeviceInfo"), empty for a message without payload.
struct MessageRow
{
    quint8 id;
    QString name;
    QByteArray payload;
};

// Checks a family object's identity (id, version, hash, name), its message
// table, its signals and send slots, and that every message reaches exactly
// its own signal. A family without messages takes an empty list.
void checkFamily(kelnetqt::FamilyDispatcher& family, quint8 id, quint16 version, quint16 hash,
                 const QString& familyName, const QList<MessageRow>& messages);

// A record value as the checks hold it: the value, a maker of fresh records
// of its class (default-constructed), a maker of copies, and its operator==.
struct RecordValue
{
    std::shared_ptr<const kelnetqt::Serializable> value;
    std::function<std::unique_ptr<kelnetqt::Serializable>()> fresh;
    std::function<std::unique_ptr<kelnetqt::Serializable>()> copy;
    std::function<bool(const kelnetqt::Serializable&)> equals;
};

template <typename T>
RecordValue record(const T& value)
{
    auto held = std::make_shared<const T>(value);
    return {held, [] { return std::make_unique<T>(); }, [held] { return std::make_unique<T>(*held); },
            [held](const kelnetqt::Serializable& other) { return *held == static_cast<const T&>(other); }};
}

// One record of a family: a value, the size of its binary form at every
// version the family speaks, and (when not empty) its text form.
struct RecordRow
{
    RecordValue value;
    int size;
    QString text = {};
};

// For every row:
// - the text form, when given;
// - the size at no version table and at the wire versions 0 to `version` of `family`;
// - at version + 1 and -1 nothing written, and nothing read (success on an
//   empty payload, a copy of the value unchanged);
// - the binary form read into a fresh record writes the same bytes; the
//   bytes without their last one fail to read (a reader that stops short of
//   the last field passes neither);
// - the JSON form read into a fresh record writes the same JSON.
void checkRecords(int family, int version, const std::vector<RecordRow>& rows);

// One binary form: a value, its bytes as hexadecimal pairs, and the version
// table it travels with (none: the families' own versions).
struct WireRow
{
    RecordValue value;
    const char* bytes;
    std::shared_ptr<const kelnetqt::SerializationVersion> versions = {};
};

// For every row: the value writes exactly the bytes, and the bytes read into a
// fresh record (with the same table) give a record equal to the value. So give
// texts and vectors within their capacities, and, where a table leaves fields
// out, those fields at their starting values.
void checkWire(const std::vector<WireRow>& rows);

// One named item of a bitfield: its text name, its JSON key, its lowest bit
// and its width; `isEnum` for an item that holds an enum.
struct BitRow
{
    QString name;
    QString key;
    int shift;
    int bits = 1;
    bool isEnum = false;
};

// Bytes from a text of hexadecimal pairs ("04 01 FA").
QByteArray hex(const char* text);

// A text of `size` ASCII letters, longer than any string capacity it fills.
QString longText(int size = 300);

// The JSON member of one item with all its bits set, or with none set (see checkBitfield).
void checkBitMember(const BitRow& item, const QJsonValue& member, bool set);

} // namespace familytest

namespace familytest {

// The items of an enum class, in value order: `Count`, the name of every
// value both ways, no name for the value `Count`, and the wire byte (a bool
// byte for an enum of one or two items).
template <typename E>
void checkEnum(const QStringList& items)
{
    EXPECT_EQ(E::Count, items.size());
    for (int i = 0; i < items.size(); ++i) {
        E value;
        value.fromInt(i);
        EXPECT_EQ(value.valueToString(), items[i]);
        EXPECT_EQ(value.toBinary(nullptr), QByteArray(1, char(items.size() <= 2 ? i != 0 : i)));
        E named;
        EXPECT_TRUE(named.valueFromString(items[i]));
        EXPECT_EQ(named.toInt(), i);
    }
    E beyond;
    beyond.fromInt(items.size());
    veldratest::LogCapture log;
    EXPECT_EQ(beyond.valueToString(), QString());
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("No matching value in ")).size(), 1);
}

// The named items of a bitfield class, in definition order: each name both
// ways through the static toString and fromString; the JSON form has exactly
// these keys; with one item's bits set (through setFlags) only that item's
// member is set, and reading that JSON back sets exactly those bits (an enum
// item's value is not checked: all its bits may name no item). Catches a
// slipped width, position or key.
template <typename B>
void checkBitfield(const std::vector<BitRow>& items)
{
    using Storage = decltype(B().flags());
    QStringList keys;
    for (const BitRow& item : items) {
        const typename B::Bits bit = B::fromString(item.name);
        EXPECT_EQ(B::toString(bit), item.name);
        keys.append(item.key);
    }
    keys.sort();
    EXPECT_EQ(B().toJson().toObject().keys(), keys);
    for (const BitRow& item : items) {
        SCOPED_TRACE(item.name.toStdString());
        const quint64 mask = (item.bits >= 64 ? ~Q_UINT64_C(0) : ((Q_UINT64_C(1) << item.bits) - 1)) << item.shift;
        B value;
        value.setFlags(Storage(mask));
        const QJsonObject json = value.toJson().toObject();
        for (const BitRow& other : items)
            checkBitMember(other, json.value(other.key), &other == &item);
        if (item.isEnum)
            continue;
        B read;
        EXPECT_TRUE(read.fromJson(json));
        EXPECT_EQ(quint64(read.flags()), mask);
    }
}

} // namespace familytest
