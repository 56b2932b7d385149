#pragma once

// The definition text of a family read back as JSON and compared with what
// its family holds: identity, top-level keys, enums, bitfields, records field
// by field, messages and every comment.

#include <kelnetqt/FamilyDispatcher.h>

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace familytest {

// What a family's definition text holds, each list in definition order:
// - enums and bitfields "Name: item item", an item "name", "name=value" where
//   the value is given, "name/bits" where the width is given and
//   "(Family.Enum)" after an item of an enum type;
// - structs "Name: field field", a field
//   "name:type(Family.Ref)<element>[size]?=default@min..max" with only the
//   parts the field has;
// - messages "id Name", then " Family.Struct" for a payload and " (struct)"
//   where the payload object gives its type;
// - comments by where they sit: "enum E", "enum E.item", "bitfield B.item",
//   "struct S", "struct S.field", "message M", "message M.struct" (a comment
//   on the payload object).
struct DefinitionRow
{
    std::function<std::unique_ptr<kelnetqt::FamilyDispatcher>()> make;
    QStringList keys;
    int id;
    QString name;
    QString prefix;
    int version;
    QString comment;
    QStringList enums;
    QStringList bitfields;
    QStringList structs;
    QStringList messages;
    QMap<QString, QString> comments;
    QJsonObject extra = {}; // other top-level members, compared whole
};

template <typename F>
std::function<std::unique_ptr<kelnetqt::FamilyDispatcher>()> family()
{
    return [] { return std::make_unique<F>(); };
}

// The definition text of the row's family: compact JSON with sorted keys, in
// ASCII, holding exactly the row's content.
void checkDefinition(const DefinitionRow& row);

// The definition text of a family as a JSON object.
QJsonObject definitionOf(const kelnetqt::FamilyDispatcher& family);

} // namespace familytest
