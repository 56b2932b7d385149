/*
 * Turns a family's JSON definition into short lines of text and compares them with a hand-written
 * row. checkDefinition parses the text, checks its form and identity, then passes each top-level
 * array through describeList or describeMessage, which use the field and item describers. Comments
 * are gathered apart, keyed by where they sit, so a wording change does not disturb the structural
 * lines. Comparing text makes a failure show the differing record directly.
 */
#include "DefinitionChecks.h"

#include <veldratest/QtPrinters.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace familytest {

namespace {

// `kind` is both the kind of reference and the key that holds the referenced name: {"family":
// "Math", "struct": "Vector2"} with "struct" gives "(Math.Vector2)".
QString reference(const QJsonObject& object, const char* kind)
{
    return "(" + object.value("family").toString() + "." + object.value(kind).toString() + ")";
}

// Appends the parts in a fixed order, each only if its key is present. A vector of Device with
// maxSize 32 becomes "devices:vector<struct(Identification.Device)>[32]".
QString describeField(const QJsonObject& field)
{
    QString text = field.contains("name") ? field.value("name").toString() + ":" : QString();
    text += field.value("type").toString();
    for (const char* kind : {"enum", "bitfield", "struct"})
        if (field.contains(kind))
            text += reference(field, kind);
    if (field.contains("field")) {
        QJsonObject element = field.value("field").toObject();
        // The element type is described by the same function; without its name, no "name:" prefix
        // lands inside the angle brackets.
        element.remove("name");
        text += "<" + describeField(element) + ">";
    }
    if (field.contains("maxSize"))
        text += "[" + QString::number(field.value("maxSize").toInt()) + "]";
    if (field.contains("size"))
        text += "[" + QString::number(field.value("size").toInt()) + "]";
    if (field.value("optional").toBool())
        text += "?";
    // Tests for the key, not the value, so a default of 0 still shows as "=0". Going through
    // QVariant gives text for numbers and strings alike.
    if (field.contains("default"))
        text += "=" + field.value("default").toVariant().toString();
    // One bound is enough to write the range; the other side then stays empty, as in "@2..".
    if (field.contains("versionMin") || field.contains("versionMax"))
        text += "@" + field.value("versionMin").toVariant().toString() + ".."
                + field.value("versionMax").toVariant().toString();
    return text;
}

QString describeItem(const QJsonObject& item)
{
    QString text = item.value("name").toString();
    if (item.contains("value"))
        text += "=" + QString::number(item.value("value").toInt());
    if (item.contains("bits"))
        text += "/" + QString::number(item.value("bits").toInt());
    if (item.contains("enum"))
        text += reference(item.value("enum").toObject(), "enum");
    return text;
}

QString describeMessage(const QJsonObject& message)
{
    QString text = QString::number(message.value("id").toInt()) + " " + message.value("name").toString();
    if (message.contains("struct")) {
        const QJsonObject payload = message.value("struct").toObject();
        text += " " + payload.value("family").toString() + "." + payload.value("struct").toString();
        if (payload.contains("type"))
            text += " (" + payload.value("type").toString() + ")";
    }
    return text;
}

// A missing key reads as an empty array and gives no lines, so an absent list and an empty one
// look the same here.
QStringList describeList(const QJsonObject& definition, const QString& key, const QString& entries,
                         const std::function<QString(const QJsonObject&)>& describe)
{
    QStringList lines;
    for (const QJsonValue& value : definition.value(key).toArray()) {
        const QJsonObject object = value.toObject();
        QStringList parts;
        for (const QJsonValue& entry : object.value(entries).toArray())
            parts.append(describe(entry.toObject()));
        lines.append(object.value("name").toString() + ": " + parts.join(' '));
    }
    return lines;
}

QMap<QString, QString> comments(const QJsonObject& definition)
{
    QMap<QString, QString> found;
    const auto take = [&found](const QString& where, const QJsonObject& object) {
        if (object.contains("comment"))
            found.insert(where, object.value("comment").toString());
    };
    const QList<QPair<QString, QString>> lists = {{"enums", "items"}, {"bitfields", "items"}, {"structs", "fields"}};
    for (const auto& list : lists) {
        // Drops the plural: "enums" becomes "enum", the prefix used in the expected keys.
        const QString kind = list.first.chopped(1);
        for (const QJsonValue& value : definition.value(list.first).toArray()) {
            const QJsonObject object = value.toObject();
            const QString name = kind + " " + object.value("name").toString();
            take(name, object);
            for (const QJsonValue& entry : object.value(list.second).toArray())
                take(name + "." + entry.toObject().value("name").toString(), entry.toObject());
        }
    }
    for (const QJsonValue& value : definition.value("messages").toArray()) {
        const QString name = "message " + value.toObject().value("name").toString();
        take(name, value.toObject());
        // For a message without payload this is an empty object, which adds nothing.
        take(name + ".struct", value.toObject().value("struct").toObject());
    }
    return found;
}

} // namespace

// Text that does not parse yields an empty object rather than an error.
QJsonObject definitionOf(const kelnetqt::FamilyDispatcher& family)
{
    return QJsonDocument::fromJson(family.definition().toUtf8()).object();
}

void checkDefinition(const DefinitionRow& row)
{
    SCOPED_TRACE(row.name.toStdString());
    const QString text = row.make()->definition();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Fatal, since every later comparison would fail on an empty document and bury the parse
    // error.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject definition = document.object();
    // Compact, keys in ascending order, ASCII only.
    EXPECT_EQ(QString::fromUtf8(document.toJson(QJsonDocument::Compact)), text);
    // Fatal too, so the first non-ASCII character is reported once and not followed by one failure
    // per character.
    for (const QChar c : text)
        ASSERT_LT(c.unicode(), 0x80);

    EXPECT_EQ(definition.keys(), row.keys);
    // Compared as a JSON value, so an id written as the string "28" does not pass for the number
    // 28.
    EXPECT_EQ(definition.value("id"), QJsonValue(row.id));
    EXPECT_EQ(definition.value("name").toString(), row.name);
    EXPECT_EQ(definition.value("prefix").toString(), row.prefix);
    EXPECT_EQ(definition.value("version"), QJsonValue(row.version));
    EXPECT_EQ(definition.value("comment").toString(), row.comment);

    EXPECT_EQ(describeList(definition, "enums", "items", describeItem), row.enums);
    EXPECT_EQ(describeList(definition, "bitfields", "items", describeItem), row.bitfields);
    EXPECT_EQ(describeList(definition, "structs", "fields", describeField), row.structs);
    QStringList messages;
    for (const QJsonValue& message : definition.value("messages").toArray())
        messages.append(describeMessage(message.toObject()));
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(comments(definition), row.comments);
    // Whole-value comparison also tells an empty array from a missing member, which is undefined.
    for (auto member = row.extra.begin(); member != row.extra.end(); ++member)
        EXPECT_EQ(definition.value(member.key()), member.value()) << member.key().toStdString();
}

} // namespace familytest
