/*
 * Pins what the math family puts on the wire and into text and JSON: its identity numbers, record
 * sizes, field order and defaults. The family declares no messages, so checkFamily gets an empty
 * list and the records are driven directly through toBinary, toJson and fromJson. The tests share
 * no state and can run in any order. The JSON tests matter most for a change, because a missing
 * key and a null give different results.
 */
#include "FamilyChecks.h"

#include <mathwire/Line.h>
#include <mathwire/MathFamily.h>
#include <mathwire/Matrix4x4.h>
#include <mathwire/Orientation.h>
#include <mathwire/Pose.h>
#include <mathwire/Quaternion.h>
#include <mathwire/Vector2.h>
#include <mathwire/Vector2d.h>
#include <mathwire/Vector2i.h>
#include <mathwire/Vector3.h>
#include <mathwire/Vector3d.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace familytest;

TEST(MathFamily, IdentityWithoutMessages)
{
    EXPECT_EQ(math::MathFamily::Id, 33);
    EXPECT_EQ(math::MathFamily::Version, 0);
    EXPECT_EQ(math::MathFamily::Hash, 0xAD35);
    math::MathFamily family;
    checkFamily(family, 33, 0, 0xAD35, "MathFamily", {});
}

TEST(MathFamily, RecordSizesAndTexts)
{
    const QString zero = "0.000000";
    const QString vector2 = "Vector2:\n- X = " + zero + "- Y = " + zero;
    const QString vector3 = "Vector3:\n- X = " + zero + "- Y = " + zero + "- Z = " + zero;
    // W is the one component here that starts at 1 instead of 0. The same string serves the Pose
    // row, since a nested record prints its full text inside its parent's.
    const QString quaternion = "Quaternion:\n- W = 1.000000- X = " + zero + "- Y = " + zero + "- Z = " + zero;
    // Sizes are plain sums of the fields, with no padding or prefix: Vector3d is 3 * 8 = 24 and
    // Pose is 12 for the position plus 16 for the quaternion, 28.
    checkRecords(33, 0,
                 {{record(math::Vector2()), 8, vector2},
                  {record(math::Vector2d()), 16, "Vector2d:\n- X = " + zero + "- Y = " + zero},
                  {record(math::Vector2i()), 8, "Vector2i:\n- X = 0- Y = 0"},
                  {record(math::Line()), 16, "Line:\n- P1 = " + vector2 + "- P2 = " + vector2},
                  {record(math::Vector3()), 12, vector3},
                  {record(math::Vector3d()), 24, "Vector3d:\n- X = " + zero + "- Y = " + zero + "- Z = " + zero},
                  {record(math::Orientation()), 12,
                   "Orientation:\n- Roll = " + zero + "- Pitch = " + zero + "- Yaw = " + zero},
                  {record(math::Quaternion()), 16, quaternion},
                  {record(math::Matrix4x4()), 64, "Matrix4x4:\n- V = " + QStringList(16, zero).join('\n')},
                  {record(math::Pose()), 28, "Pose:\n- Position = " + vector3 + "- Orientation = " + quaternion}});
}

TEST(MathFamily, DefaultsAndLayout)
{
    const math::Matrix4x4 matrix;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.v()[i], 0.0f);
    const math::Pose pose;
    EXPECT_EQ(pose.orientation().w(), 1.0f);

    // Position x, y, z, then the quaternion's w, x, y, z.
    const math::Pose placed(math::Vector3(1, 2, 3), math::Quaternion(4, 5, 6, 7));
    // Floats go out little-endian: 1.0f is 0x3F800000, so it appears as 00 00 80 3F.
    EXPECT_EQ(placed.toBinary(nullptr),
              hex("0000803F 00000040 00004040 00008040 0000A040 0000C040 0000E040"));

    const math::Line line(math::Vector2(1, 2), math::Vector2(3, 4));
    const QJsonObject json = line.toJson().toObject();
    // The JSON keys are p_1 and p_2, while the text form above uses P1 and P2.
    EXPECT_EQ(json.keys(), QStringList({"p_1", "p_2"}));
    EXPECT_EQ(json.value("p_2").toObject().value("y").toDouble(), 4.0);
}

TEST(MathFamily, JsonReading)
{
    math::Quaternion quaternion;
    // W was 1 after construction, but a key missing from the object reads as 0 and not as the
    // default.
    quaternion.fromJson(QJsonObject{{"x", 1.0}});
    EXPECT_EQ(quaternion.w(), 0.0f);

    math::Pose pose;
    // The whole orientation is missing here, and its W still drops to 0, as if an empty object had
    // been read.
    pose.fromJson(QJsonObject{{"position", QJsonObject{{"x", 1.0}}}});
    EXPECT_EQ(pose.orientation().w(), 0.0f);
    // An explicit null is different: it puts the nested record back to its defaults, so W returns
    // to 1.
    pose.fromJson(QJsonObject{{"orientation", QJsonValue::Null}});
    EXPECT_EQ(pose.orientation().w(), 1.0f);

    math::Matrix4x4 matrix;
    // Element 10 lies beyond the four numbers supplied, so the loop shows that a short array
    // zeroes the rest instead of leaving old values.
    matrix.editV()[10] = 9.0f;
    matrix.fromJson(QJsonObject{{"v", QJsonArray{1, 2, 3, 4}}});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.v()[i], i < 4 ? float(i + 1) : 0.0f) << i;
}
