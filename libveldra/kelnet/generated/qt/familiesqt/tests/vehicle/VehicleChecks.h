#pragma once

// Checks shared by the tests of the vehicle families (propulsion, calibration,
// power, communication and control) on top of the family checks.

#include "FamilyChecks.h"

#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>
#include <utility>

namespace vehicletest {

// The family class's own meta-methods: one signal per message, the slot
// receiveMessage and three entries per send slot (its two defaulted
// arguments each add one), and nothing else.
inline void checkOwnMethods(const kelnetqt::FamilyDispatcher& family, int messages)
{
    const QMetaObject* meta = family.metaObject();
    int signalCount = 0;
    int receive = 0;
    int sends = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            ++signalCount;
        else if (method.name() == "receiveMessage")
            ++receive;
        else if (method.name().startsWith("send"))
            ++sends;
    }
    EXPECT_EQ(signalCount, messages);
    EXPECT_EQ(receive, 1);
    EXPECT_EQ(sends, 3 * messages);
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), messages + 1 + 3 * messages);
}

// The size of a record's binary form with no version table (`noTable`) and
// with the given versions of `family`, each as a (version, size) pair.
inline void checkSizes(const kelnetqt::Serializable& value, int family, int noTable,
                       std::initializer_list<std::pair<int, int>> sizes)
{
    EXPECT_EQ(value.toBinary(nullptr).size(), noTable) << "no table";
    for (const auto& [version, size] : sizes) {
        const familytest::WireVersions versions(family, version);
        EXPECT_EQ(value.toBinary(&versions).size(), size) << "version " << version;
    }
}

// A record whose last field arrived with the family's current version: its
// size there and without a version table (`atVersion`), below it (`below`),
// and (when not empty) its text form.
struct BandRow
{
    familytest::RecordValue value;
    int atVersion;
    int below;
    QString text = {};
};

// For every row: the sizes at no table, at `version` and below it; nothing
// written at version + 1 and -1, where any content decodes and leaves the
// value as it was.
inline void checkBands(int family, int version, const std::vector<BandRow>& rows)
{
    for (const BandRow& row : rows) {
        const kelnetqt::Serializable& value = *row.value.value;
        SCOPED_TRACE(value.toString().toStdString());
        if (!row.text.isEmpty()) {
            EXPECT_EQ(value.toString(), row.text);
        }
        EXPECT_EQ(value.toBinary(nullptr).size(), row.atVersion) << "no table";
        for (int v = 0; v <= version; ++v) {
            const familytest::WireVersions versions(family, v);
            EXPECT_EQ(value.toBinary(&versions).size(), v == version ? row.atVersion : row.below) << "version " << v;
        }
        for (int v : {version + 1, -1}) {
            const familytest::WireVersions versions(family, v);
            EXPECT_TRUE(value.toBinary(&versions).isEmpty()) << "version " << v;
            const std::unique_ptr<kelnetqt::Serializable> read = row.value.copy();
            EXPECT_TRUE(read->fromBinary(QByteArray("\xff\xff\xff", 3), &versions)) << "version " << v;
            EXPECT_TRUE(row.value.equals(*read)) << "version " << v;
        }
    }
}

// A family object fed one message at a time, with or without a version
// table of its own, recording the records that reach messageReceived and
// what was logged.
class Receiver
{
public:
    explicit Receiver(kelnetqt::FamilyDispatcher& family)
        : m_family(family)
        , m_records(&family, &kelnetqt::FamilyDispatcher::messageReceived)
    {
    }

    // Sets the family's version table entry for `family` (its own by default).
    void setVersion(int version, int family = -1)
    {
        m_table.setVersion(family < 0 ? m_family.family() : family, version);
        m_family.setVersions(&m_table);
    }

    // Delivers one message; true when a record reached messageReceived.
    bool receive(quint8 message, const QByteArray& content)
    {
        m_records.clear();
        m_log = std::make_unique<veldratest::LogCapture>();
        m_family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(m_family.family(), message), content),
                                kelnetqt::Header());
        m_texts = m_log->texts();
        m_log.reset();
        return m_records.count() == 1;
    }

    QStringList texts() const { return m_texts; }

private:
    kelnetqt::FamilyDispatcher& m_family;
    kelnetqt::FamiliesVersion m_table;
    QSignalSpy m_records;
    std::unique_ptr<veldratest::LogCapture> m_log;
    QStringList m_texts;
};

// The first argument of the last emission of a typed signal.
template <typename T>
T lastRecord(const QSignalSpy& spy)
{
    return spy.isEmpty() ? T() : spy.last().at(0).value<T>();
}

} // namespace vehicletest
