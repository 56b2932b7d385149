/*
 * Pins the Entities family: its identity and message table, the items of its enum, and the binary,
 * text and JSON forms of its records. The table-driven checks do the common work, and two further
 * tests cover what they cannot show: the capacity of a list on the wire and the handling of an
 * optional member in JSON.
 */
#include "FamilyChecks.h"

#include <entitywire/Audit.h>
#include <entitywire/EntitiesFamily.h>
#include <entitywire/GetIdList.h>
#include <entitywire/Id.h>
#include <entitywire/IdList.h>
#include <entitywire/Type.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;

namespace {

ent::IdList listOf(int count)
{
    ent::IdList list;
    // 40 letters exceed the 36 that an id holds, so binary output has to cut each entry.
    for (int i = 0; i < count; ++i)
        list.editIds().append(longText(40));
    return list;
}

} // namespace

TEST(EntitiesFamily, IdentityAndMessages)
{
    EXPECT_EQ(ent::EntitiesFamily::Id, 28);
    EXPECT_EQ(ent::EntitiesFamily::Version, 0);
    EXPECT_EQ(ent::EntitiesFamily::Hash, 0x724E);
    EXPECT_EQ(ent::EntitiesFamily::DeleteAllId, 1);
    ent::EntitiesFamily family;
    checkFamily(family, 28, 0, 0x724E, "EntitiesFamily", {{1, "DeleteAll", {}}});
}

TEST(EntitiesFamily, TypeItems)
{
    checkEnum<ent::Type>(
        {"Unknown", "Organization", "Asset", "Inspection", "Flight", "PointOfInterest", "Snapshot", "Map"});
}

TEST(EntitiesFamily, RecordSizesAndTexts)
{
    ent::GetIdList query;
    query.editParent().setValue(ent::Id(longText()));
    ent::IdList list = listOf(600);
    list.editParent().setValue(ent::Id(longText()));

    // An empty string takes one length byte and an absent optional one presence byte, so an empty
    // GetIdList is 4 + 4 + 1 = 9 bytes. A full id is 1 + 36 = 37.
    checkRecords(28, 0,
                 {{record(ent::Id()), 1, "Id:\n- Id = "},
                  {record(ent::GetIdList()), 9, "GetIdList:\n- Offset = 0- Limit = 0- Parent = "},
                  {record(ent::IdList()), 11, "IdList:\n- Total = 0- Offset = 0- Ids = - Parent = "},
                  {record(ent::Audit()), 18,
                   "Audit:\n- CreatedBy = - CreatedDate = 0- LastUpdatedBy = - LastUpdatedDate = 0"},
                  // Every string and list at its capacity.
                  {record(ent::Id(longText())), 37},
                  {record(query), 9 + 37},
                  {record(list), 4 + 4 + 2 + 512 * 37 + 1 + 37},
                  {record(ent::Audit(longText(), -1, longText(), -2)), 65 + 8 + 65 + 8}});
}

TEST(EntitiesFamily, IdListCountsTwoBytes)
{
    const ent::IdList list = listOf(600);
    const QByteArray bytes = list.toBinary(nullptr);
    // The count follows two 4-byte fields, hence offset 8. The 600 entries are capped at 512 =
    // 0x0200, written low byte first.
    EXPECT_EQ(bytes.mid(8, 2), hex("0002"));
    ent::IdList back;
    ASSERT_TRUE(back.fromBinary(bytes, nullptr));
    EXPECT_EQ(back.ids().size(), 512);
    EXPECT_EQ(back.ids().at(0).value(), longText(36));

    // JSON applies no such cap: all 600 entries survive both ways.
    const QJsonObject json = list.toJson().toObject();
    EXPECT_EQ(json.value("ids").toArray().size(), 600);
    EXPECT_TRUE(json.value("ids").toArray().at(0).isString());
    ent::IdList fromJson;
    fromJson.fromJson(json);
    EXPECT_EQ(fromJson.ids().size(), 600);

    EXPECT_EQ(ent::GetIdList().toBinary(nullptr), hex("00000000 00000000 00"));
}

TEST(EntitiesFamily, OptionalParentFromJson)
{
    ent::GetIdList query;
    query.editParent().setValue(ent::Id(QString("a")));
    // A missing key leaves the parent as it was; only an explicit null, below, clears it.
    query.fromJson(QJsonObject{{"offset", 3}});
    ASSERT_TRUE(query.parent().isPresent());
    EXPECT_EQ(query.parent().value().id().value(), "a");
    query.fromJson(QJsonObject{{"parent", QJsonObject{{"id", "b"}}}});
    EXPECT_EQ(query.parent().value().id().value(), "b");
    query.fromJson(QJsonObject{{"parent", QJsonValue::Null}});
    EXPECT_FALSE(query.parent().isPresent());
}
