#pragma once

// Table-driven checks shared by the tests of the generated family libraries.

#include <kelbaseqt/Serializable.h>
#include <kelbaseqt/SerializationVersion.h>
#include <kelnetqt/FamilyDispatcher.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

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

// One record of a family: a value, the size of its binary form at every
// version the family speaks, and (when not empty) its text form.
struct RecordRow
{
    std::shared_ptr<kelnetqt::Serializable> value;
    int size;
    QString text = {};
};

template <typename T>
std::shared_ptr<kelnetqt::Serializable> record(const T& value)
{
    return std::make_shared<T>(value);
}

// For every row: the size at no version table and at the wire versions 0 to
// `version` of `family`; nothing written and nothing read (and success on an
// empty payload, the value unchanged) at version + 1 and -1; the text form.
void checkRecords(int family, int version, const std::vector<RecordRow>& rows);

// Bytes from a text of hexadecimal pairs ("04 01 FA").
QByteArray hex(const char* text);

// A text of `size` ASCII letters, longer than any string capacity it fills.
QString longText(int size = 300);

} // namespace familytest

namespace familytest {

// The items of an enum class, in value order: `Count`, the name of every
// value both ways, no name for the value `Count`, and the wire byte (a bool
// byte for an enum of two items).
template <typename E>
void checkEnum(const QStringList& items)
{
    EXPECT_EQ(E::Count, items.size());
    for (int i = 0; i < items.size(); ++i) {
        E value;
        value.fromInt(i);
        EXPECT_EQ(value.valueToString(), items[i]);
        EXPECT_EQ(value.toBinary(nullptr), QByteArray(1, char(items.size() == 2 ? i != 0 : i)));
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

} // namespace familytest
