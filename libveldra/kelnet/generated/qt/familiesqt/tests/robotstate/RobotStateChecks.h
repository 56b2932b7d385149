#pragma once

// Checks shared by the tests of the robot-state families (system, camera,
// safety, sensors, state, radiation, thermal and survey) on top of the family
// checks.

#include "FamilyChecks.h"

#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <QMetaObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace robotstatetest {

// The number of meta-methods the family class declares itself: its signals,
// receiveMessage and the three forms of every send slot.
inline int ownMethods(const kelnetqt::FamilyDispatcher& family)
{
    const QMetaObject* meta = family.metaObject();
    return meta->methodCount() - meta->methodOffset();
}

// A record whose size depends on the wire version of its family: `sizes`
// holds its size at each version from 0 to the family's version.
struct BandRow
{
    familytest::RecordValue value;
    std::vector<int> sizes;
};

// For every row: the size at each version and with no version table (the
// family's own version); the bytes of each version read back at that version
// into a fresh record write the same bytes; at version + 1 and -1 nothing is
// written, and reading an empty payload succeeds and keeps the value.
inline void checkBands(int family, const std::vector<BandRow>& rows)
{
    for (const BandRow& row : rows) {
        const kelnetqt::Serializable& value = *row.value.value;
        SCOPED_TRACE(value.toString().left(60).toStdString());
        const int version = int(row.sizes.size()) - 1;
        EXPECT_EQ(value.toBinary(nullptr).size(), row.sizes.back()) << "no table";
        for (int v = 0; v <= version; ++v) {
            const familytest::WireVersions versions(family, v);
            const QByteArray bytes = value.toBinary(&versions);
            EXPECT_EQ(bytes.size(), row.sizes[size_t(v)]) << "version " << v;
            const std::unique_ptr<kelnetqt::Serializable> read = row.value.fresh();
            EXPECT_TRUE(read->fromBinary(bytes, &versions)) << "version " << v;
            EXPECT_EQ(read->toBinary(&versions), bytes) << "version " << v;
        }
        for (int v : {version + 1, -1}) {
            const familytest::WireVersions versions(family, v);
            EXPECT_TRUE(value.toBinary(&versions).isEmpty()) << "version " << v;
            const std::unique_ptr<kelnetqt::Serializable> read = row.value.copy();
            EXPECT_TRUE(read->fromBinary(QByteArray(), &versions)) << "version " << v;
            EXPECT_TRUE(row.value.equals(*read)) << "version " << v;
        }
    }
}

// Delivers a message of `family` with that id and content.
inline void deliver(kelnetqt::FamilyDispatcher& family, quint8 messageId, const QByteArray& content)
{
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(family.family(), messageId), content),
                          kelnetqt::Header());
}

// The content of the messages a family hands to its dispatcher while `send` runs.
template <typename Send>
QList<QByteArray> sentContents(kelnetqt::FamilyDispatcher& family, Send send)
{
    QList<QByteArray> contents;
    const QMetaObject::Connection connection =
        QObject::connect(&family, &kelnetqt::FamilyDispatcher::sendMessage,
                         [&contents](const kelnetqt::Message& message) { contents.append(message.content()); });
    send();
    QObject::disconnect(connection);
    return contents;
}

// The first argument of the last emission of a typed signal.
template <typename T>
T lastRecord(const QSignalSpy& spy)
{
    return spy.isEmpty() ? T() : spy.last().at(0).value<T>();
}

} // namespace robotstatetest
