/*
 * Implements the checks that the family tests feed with tables. checkFamily inspects a dispatcher
 * through its meta-object, then sends it messages and counts what its signals emit. checkRecords
 * and checkWire take records through their serialized forms and back, the first by size over a
 * range of versions, the second against exact bytes. Small helpers build the input bytes and
 * texts.
 */
#include "FamilyChecks.h"

#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace familytest {

namespace {

// Gives the signal's spelling of a message name, "DeleteAll" to "deleteAll". The name must not be
// empty, as its first character is written to.
QString lowerFirst(QString name)
{
    name[0] = name[0].toLower();
    return name;
}

// Starting at methodOffset() leaves out inherited methods, so only what the family's own class
// declares is found. Overloads and the shorter forms made by default arguments are separate
// entries.
QList<QMetaMethod> methodsNamed(const QMetaObject* meta, const QByteArray& name, QMetaMethod::MethodType type)
{
    QList<QMetaMethod> found;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == type && method.name() == name)
            found.append(method);
    }
    return found;
}

// Bytes as readable text in failure messages: "01 02".
QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

void checkFamily(kelnetqt::FamilyDispatcher& family, quint8 id, quint16 version, quint16 hash,
                 const QString& familyName, const QList<MessageRow>& messages)
{
    EXPECT_EQ(family.family(), id);
    EXPECT_EQ(family.familyVersion(), version);
    EXPECT_EQ(family.familyHash(), hash);
    EXPECT_EQ(family.familyName(), familyName);

    QMap<quint8, QString> names;
    for (const MessageRow& row : messages)
        names.insert(row.id, row.name);
    EXPECT_EQ(family.supportedMessages(), names);
    // Ids the table does define are skipped. The number is padded to two hexadecimal digits: 254
    // gives "Unknown(0xfe)" and 0 gives "Unknown(0x00)".
    for (int unknown : {0, 254, 255})
        if (!names.contains(quint8(unknown))) {
            EXPECT_EQ(family.messageName(quint8(unknown)),
                      QStringLiteral("Unknown(0x%1)").arg(unknown, 2, 16, QLatin1Char('0')));
        }

    // One typed signal per message, in message order, and nothing else.
    const QMetaObject* meta = family.metaObject();
    QList<QByteArray> signalNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            signalNames.append(meta->method(i).name());
    QList<QByteArray> expectedSignals;
    for (const MessageRow& row : messages)
        expectedSignals.append((lowerFirst(row.name) + "Received").toLatin1());
    EXPECT_EQ(signalNames, expectedSignals) << familyName.toStdString();

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const MessageRow& row : messages) {
        const QByteArray signalName = (lowerFirst(row.name) + "Received").toLatin1();
        const QList<QMetaMethod> found = methodsNamed(meta, signalName, QMetaMethod::Signal);
        if (found.size() != 1) {
            ADD_FAILURE() << "no signal " << signalName.constData();
            // A null entry keeps spies[i] in step with messages[i]; the loops below index both
            // lists together and skip nulls. The send slots of this message are not checked then.
            spies.push_back(nullptr);
            continue;
        }
        const QList<QByteArray> parameters = found.first().parameterTypes();
        if (row.payload.isEmpty())
            EXPECT_EQ(parameters, QList<QByteArray>({"kelnetqt::Header"})) << signalName.constData();
        else
            EXPECT_EQ(parameters,
                      QList<QByteArray>({row.payload, "kelnetqt::Header", "const kelnetqt::SerializationVersion*"}))
                << signalName.constData();
        // "2" is the prefix that Qt's SIGNAL() macro puts before a signature; QSignalSpy needs it
        // when the signal is given as text.
        spies.push_back(std::make_unique<QSignalSpy>(&family, ("2" + found.first().methodSignature()).constData()));

        // The send slot in its three forms: all arguments, without the
        // override function, without both defaulted arguments.
        const QList<QMetaMethod> sends = methodsNamed(meta, ("send" + row.name).toLatin1(), QMetaMethod::Slot);
        // Qt's meta-object lists one extra method per defaulted argument, so two defaults make
        // three entries.
        EXPECT_EQ(sends.size(), 3) << "send" << row.name.toStdString();
        for (const QMetaMethod& send : sends)
            EXPECT_EQ(QByteArray(send.typeName()), "kelnetqt::MessageWatcher::Ptr");
    }

    // Each message id reaches its own signal only; the content holds zeros to
    // spare, which every payload decodes from (the largest, a thermal frame,
    // takes 38 424 bytes).
    QSignalSpy records(&family, &kelnetqt::FamilyDispatcher::messageReceived);
    const QByteArray zeros(1 << 16, '\0');
    for (int m = 0; m < messages.size(); ++m) {
        family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(id, messages[m].id), zeros),
                              kelnetqt::Header());
        for (int s = 0; s < messages.size(); ++s)
            if (spies[s]) {
                EXPECT_EQ(spies[s]->count(), s == m ? 1 : 0)
                    << "message " << messages[m].name.toStdString() << ", signal of " << messages[s].name.toStdString();
            }
        // The general messageReceived signal is expected only for a message with a payload; one
        // without emits just its typed signal.
        EXPECT_EQ(records.count(), messages[m].payload.isEmpty() ? 0 : 1) << messages[m].name.toStdString();
        for (auto& spy : spies)
            if (spy)
                spy->clear();
        // Counts start again at zero for each message, which is what lets the loop expect exactly
        // 1 or 0.
        records.clear();
    }

    // An id that the family does not define emits nothing, with a warning.
    int unknown = 1;
    // Finds the lowest free id from 1 up: a family whose only message is 1 is tried with 2.
    while (names.contains(quint8(unknown)))
        ++unknown;
    // Must exist before the call below, since it has to catch the warning that the call logs.
    veldratest::LogCapture log;
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(id, quint8(unknown)), QByteArray(16, '\0')),
                          kelnetqt::Header());
    EXPECT_EQ(log.texts(), QStringList({QStringLiteral("Unsupported message id: %1 for family %2").arg(unknown).arg(id)}));
    for (auto& spy : spies)
        if (spy) {
            EXPECT_EQ(spy->count(), 0);
        }
    EXPECT_EQ(records.count(), 0);
}

// Answers `version` for this one family and the caller's default for any other.
std::shared_ptr<const kelnetqt::SerializationVersion> versionsOf(int family, int version)
{
    return std::make_shared<const WireVersions>(family, version);
}

void checkRecords(int family, int version, const std::vector<RecordRow>& rows)
{
    for (const RecordRow& row : rows) {
        const kelnetqt::Serializable& value = *row.value.value;
        // The text form starts with the record's name and a colon, so the part before the first
        // colon names the record in failures.
        const QString name = value.toString().section(QLatin1Char(':'), 0, 0);
        SCOPED_TRACE(name.toStdString());
        if (!row.text.isEmpty()) {
            EXPECT_EQ(value.toString(), row.text);
        }
        const QByteArray bytes = value.toBinary(nullptr);
        EXPECT_EQ(bytes.size(), row.size);
        for (int v = 0; v <= version; ++v) {
            const WireVersions versions(family, v);
            EXPECT_EQ(value.toBinary(&versions).size(), row.size) << "version " << v;
        }
        // The nearest versions outside the range on both sides: for a family at version 2 these
        // are 3 and -1.
        for (int v : {version + 1, -1}) {
            const WireVersions versions(family, v);
            EXPECT_TRUE(value.toBinary(&versions).isEmpty()) << "version " << v;
            // Reading moves nothing: the copy keeps its fields.
            const std::unique_ptr<kelnetqt::Serializable> copy = row.value.copy();
            EXPECT_TRUE(copy->fromBinary(QByteArray(), &versions)) << "version " << v;
            EXPECT_TRUE(row.value.equals(*copy)) << "version " << v;
        }

        // The binary form reads back into a fresh record that writes the same
        // bytes (not compared by ==: a text beyond its capacity comes back cut),
        // and reads only from all of its bytes.
        const std::unique_ptr<kelnetqt::Serializable> read = row.value.fresh();
        EXPECT_TRUE(read->fromBinary(bytes, nullptr));
        EXPECT_EQ(hexText(read->toBinary(nullptr)), hexText(bytes));
        // An empty form has no last byte to take away, so the short read is tried only on records
        // that write something.
        if (!bytes.isEmpty()) {
            EXPECT_FALSE(row.value.fresh()->fromBinary(bytes.chopped(1), nullptr)) << "one byte short";
        }

        // The JSON form reads back into a fresh record that writes the same JSON.
        const QJsonValue json = value.toJson();
        const std::unique_ptr<kelnetqt::Serializable> fromJson = row.value.fresh();
        EXPECT_TRUE(fromJson->fromJson(json));
        EXPECT_EQ(fromJson->toJson(), json);
    }
}

// Unlike checkRecords, this compares the exact bytes, at the version table given by the row, and
// requires the record read back to equal the original. Values must therefore fit their capacities,
// or the cut copy would differ.
void checkWire(const std::vector<WireRow>& rows)
{
    for (const WireRow& row : rows) {
        const kelnetqt::Serializable& value = *row.value.value;
        SCOPED_TRACE(value.toString().toStdString());
        const QByteArray bytes = hex(row.bytes);
        EXPECT_EQ(hexText(value.toBinary(row.versions.get())), hexText(bytes));
        const std::unique_ptr<kelnetqt::Serializable> read = row.value.fresh();
        EXPECT_TRUE(read->fromBinary(bytes, row.versions.get()));
        EXPECT_TRUE(row.value.equals(*read)) << "read back: " << read->toString().toStdString();
    }
}

// The JSON type follows the item: text for an enum whatever `set` says, a boolean for a single
// bit, and a number, nonzero when set, for a wider item.
void checkBitMember(const BitRow& item, const QJsonValue& member, bool set)
{
    SCOPED_TRACE("member " + item.key.toStdString());
    if (item.isEnum)
        EXPECT_TRUE(member.isString());
    else if (item.bits == 1)
        EXPECT_EQ(member, QJsonValue(set));
    else
        EXPECT_EQ(member.isDouble() && member.toDouble() != 0, set);
}

// Spaces serve only to group the digits: "0002" and "00 02" give the same two bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Letters repeat from a to z, so a shorter text is the start of a longer one: cutting
// longText(300) to 36 characters gives longText(36), which tests compare with.
QString longText(int size)
{
    QString text;
    for (int i = 0; i < size; ++i)
        text.append(QLatin1Char(char('a' + i % 26)));
    return text;
}

} // namespace familytest
