#pragma once

// Helpers shared by the tests of the flight-data families (point of interest,
// flight, mapping, inspection, asset).

#include "FamilyChecks.h"

#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <initializer_list>

namespace flightdatatest {

// The meta-methods a family class declares itself: its signals, its
// receiveMessage slot and three forms of each send slot.
inline int ownMethodCount(const QObject& object)
{
    const QMetaObject* meta = object.metaObject();
    return meta->methodCount() - meta->methodOffset();
}

// A record read from bytes into a fresh value; `ok` tells whether it decoded.
template <typename T>
T decoded(const QByteArray& bytes, const kelnetqt::SerializationVersion* versions = nullptr, bool* ok = nullptr)
{
    T value;
    const bool read = value.fromBinary(bytes, versions);
    if (ok)
        *ok = read;
    return value;
}

// A record read from a JSON object written as text, into a fresh value.
template <typename T>
T fromJsonText(const char* text)
{
    T value;
    EXPECT_TRUE(value.fromJson(QJsonDocument::fromJson(text).object()));
    return value;
}

inline QJsonObject jsonOf(const kelnetqt::Serializable& value)
{
    return value.toJson().toObject();
}

// Every id given reaches no signal of the family and logs the warning for an
// id the family does not define.
inline void checkUnsupported(kelnetqt::FamilyDispatcher& family, std::initializer_list<int> ids)
{
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    for (int id : ids) {
        veldratest::LogCapture log;
        family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(family.family(), quint8(id)), QByteArray(64, '\0')),
                              kelnetqt::Header());
        EXPECT_EQ(log.texts(),
                  QStringList({QStringLiteral("Unsupported message id: %1 for family %2").arg(id).arg(family.family())}));
    }
    EXPECT_EQ(records.count(), 0);
}

// A message without payload given some content: its signal fires with the
// header alone, and no record is announced.
template <typename F, typename Signal>
void checkPayloadLess(F& family, quint8 id, Signal signal)
{
    QSignalSpy typed(&family, signal);
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(family.family(), id), familytest::hex("01 02 03")),
                          kelnetqt::Header());
    EXPECT_EQ(typed.count(), 1);
    EXPECT_EQ(records.count(), 0);
}

// A message whose payload ends too early: the warning, no signal at all.
template <typename F, typename Signal>
void checkTruncated(F& family, quint8 id, const QByteArray& content, Signal signal)
{
    QSignalSpy typed(&family, signal);
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    veldratest::LogCapture log;
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(family.family(), id), content), kelnetqt::Header());
    EXPECT_EQ(log.texts(), QStringList({QStringLiteral("Failed to deserialize message: %1").arg(id)}));
    EXPECT_EQ(typed.count(), 0);
    EXPECT_EQ(records.count(), 0);
}

// The messages a family sends, collected as they leave.
struct SentMessages
{
    explicit SentMessages(kelnetqt::FamilyDispatcher& family)
    {
        QObject::connect(&family, &kelnetqt::FamilyDispatcher::sendMessage,
                         [this](const kelnetqt::Message& message) { messages.append(message); });
    }
    QList<kelnetqt::Message> messages;
};

// A record with every field set: the checks of checkRecords, and the record
// read back from its binary and JSON forms equal to itself.
template <typename T>
void checkFilled(int family, int version, const T& value)
{
    familytest::checkRecords(family, version, {{familytest::record(value), int(value.toBinary().size())}});
    bool ok = false;
    EXPECT_EQ(decoded<T>(value.toBinary(), nullptr, &ok), value);
    EXPECT_TRUE(ok);
    T fromJson;
    EXPECT_TRUE(fromJson.fromJson(value.toJson()));
    EXPECT_EQ(fromJson, value);
}

// The number of warnings whose text starts with `prefix`.
inline int warnings(const veldratest::LogCapture& log, const char* prefix)
{
    return log.find(QtWarningMsg, QString::fromLatin1(prefix)).size();
}

} // namespace flightdatatest
