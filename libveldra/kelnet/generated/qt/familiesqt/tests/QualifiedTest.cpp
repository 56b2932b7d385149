/*
 * Pins the qualified family, whose records pair a value with a status byte written after it. The
 * first tests fix identity, sizes and texts. The status is then checked bit by bit through a table
 * of member pointers, and finally inside value records, where both parts must appear in the right
 * order. The family declares no messages, so the records are exercised without sending anything.
 */
#include "FamilyChecks.h"

#include <qualwire/DoubleValue.h>
#include <qualwire/FloatValue.h>
#include <qualwire/GeoPosition.h>
#include <qualwire/Int16Value.h>
#include <qualwire/Orientation.h>
#include <qualwire/QualifiedFamily.h>
#include <qualwire/Quaternion.h>
#include <qualwire/Status.h>
#include <qualwire/Uint16Value.h>
#include <qualwire/Uint32Value.h>
#include <qualwire/Uint8Value.h>
#include <qualwire/Vector3.h>
#include <qualwire/Vector3d.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;

TEST(QualifiedFamily, IdentityWithoutMessages)
{
    EXPECT_EQ(qual::QualifiedFamily::Id, 19);
    EXPECT_EQ(qual::QualifiedFamily::Version, 0);
    EXPECT_EQ(qual::QualifiedFamily::Hash, 0xFFA3);
    qual::QualifiedFamily family;
    checkFamily(family, 19, 0, 0xFFA3, "QualifiedFamily", {});
}

TEST(QualifiedFamily, RecordSizesAndTexts)
{
    // Joined straight onto the previous field, because fields after the first are not put on a new
    // line. The word Status appears twice: once as the field name and once from the status's own
    // text.
    const QString status = "- Status = Status = 0x0";
    const QString zero = "0.000000";
    // Each size is the bare value plus one status byte: FloatValue 4 + 1, Vector3d 3 * 8 + 1 = 25,
    // Quaternion 4 * 4 + 1 = 17.
    checkRecords(19, 0,
                 {{record(qual::FloatValue()), 5, "FloatValue:\n- Value = " + zero + status},
                  {record(qual::DoubleValue()), 9, "DoubleValue:\n- Value = " + zero + status},
                  {record(qual::Uint8Value()), 2, "Uint8Value:\n- Value = 0" + status},
                  {record(qual::Uint32Value()), 5, "Uint32Value:\n- Value = 0" + status},
                  {record(qual::Uint16Value()), 3, "Uint16Value:\n- Value = 0" + status},
                  {record(qual::Int16Value()), 3, "Int16Value:\n- Value = 0" + status},
                  {record(qual::Vector3d()), 25, "Vector3d:\n- X = " + zero + "- Y = " + zero + "- Z = " + zero + status},
                  {record(qual::Vector3()), 13, "Vector3:\n- X = " + zero + "- Y = " + zero + "- Z = " + zero + status},
                  {record(qual::Orientation()), 13,
                   "Orientation:\n- Roll = " + zero + "- Pitch = " + zero + "- Yaw = " + zero + status},
                  {record(qual::Quaternion()), 17,
                   "Quaternion:\n- W = 1.000000- X = " + zero + "- Y = " + zero + "- Z = " + zero + status},
                  {record(qual::GeoPosition()), 21,
                   "GeoPosition:\n- Latitude = " + zero + "- Longitude = " + zero + "- Altitude = " + zero + status}});
}

TEST(QualifiedFamily, StatusBits)
{
    // One row per status bit. Member pointers let a single loop run the getter and setter of all
    // eight bits.
    struct Row
    {
        bool (qual::Status::*get)() const;
        void (qual::Status::*set)(bool);
        // Spelling used by the static toString and by fromString.
        const char* name;
        // Spelling used as the key in the JSON object.
        const char* key;
    };
    // Row order is part of the test: the index of a row is the bit number it expects. Degraded is
    // at index 7 and so must give 1 << 7 = 0x80. Moving a row changes what is checked.
    const Row rows[] = {{&qual::Status::timedOut, &qual::Status::setTimedOut, "TimedOut", "timed_out"},
                        {&qual::Status::corrupted, &qual::Status::setCorrupted, "Corrupted", "corrupted"},
                        {&qual::Status::invalid, &qual::Status::setInvalid, "Invalid", "invalid"},
                        {&qual::Status::outOfBound, &qual::Status::setOutOfBound, "OutOfBound", "out_of_bound"},
                        {&qual::Status::flat, &qual::Status::setFlat, "Flat", "flat"},
                        {&qual::Status::noisy, &qual::Status::setNoisy, "Noisy", "noisy"},
                        {&qual::Status::inconsistent, &qual::Status::setInconsistent, "Inconsistent", "inconsistent"},
                        {&qual::Status::degraded, &qual::Status::setDegraded, "Degraded", "degraded"}};
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(rows[bit].name);
        // A fresh status for each row, so that the comparison below can demand exactly one set
        // bit.
        qual::Status status;
        (status.*rows[bit].set)(true);
        EXPECT_EQ(status.flags(), 1 << bit);
        EXPECT_TRUE((status.*rows[bit].get)());
        // This static overload names a single bit, whereas the member toString used further down
        // prints the whole mask.
        EXPECT_EQ(qual::Status::toString(qual::Status::Bits(bit)), rows[bit].name);
        EXPECT_EQ(qual::Status::fromString(rows[bit].name), bit);
        const QJsonObject json = status.toJson().toObject();
        // Cleared bits are written too, as false, so the object has eight keys whatever is set.
        EXPECT_EQ(json.size(), 8);
        for (int other = 0; other < 8; ++other)
            EXPECT_EQ(json.value(rows[other].key), QJsonValue(other == bit));
    }

    qual::Status status;
    // 0x0A is bits 1 and 3, Corrupted and OutOfBound.
    status.setFlags(0x0A);
    EXPECT_EQ(status.toString(), "Status = 0xa");
    // A bare status has no version gate of its own.
    const WireVersions newer(19, 1);
    // The table gives family 19 version 1 while the family is at 0, yet the byte is still written.
    EXPECT_EQ(status.toBinary(&newer), hex("0A"));

    // Only a JSON boolean sets a bit; a number, or a value that is no object, clears it.
    EXPECT_TRUE(status.fromJson(QJsonObject{{"corrupted", true}, {"degraded", 1}}));
    // Reading replaces the whole mask. Starting from 0x0A, corrupted keeps bit 1, the missing
    // out_of_bound loses bit 3, and the number 1 does not set degraded, which leaves 0x02.
    EXPECT_EQ(status.flags(), 0x02);
    // The return value is true even for a plain number, so it cannot be used to tell whether the
    // input was a proper object.
    EXPECT_TRUE(status.fromJson(QJsonValue(3)));
    EXPECT_EQ(status.flags(), 0);
}

TEST(QualifiedFamily, ValuesAndQuaternion)
{
    qual::Status status;
    // 0x82 is Degraded (0x80) plus Corrupted (0x02).
    status.setFlags(0x82);
    const qual::FloatValue value(1.5f, status);
    // 1.5f is 0x3FC00000, little-endian, followed by the status byte.
    EXPECT_EQ(value.toBinary(nullptr), hex("0000C03F 82"));
    EXPECT_EQ(value.toString(), "FloatValue:\n- Value = 1.500000- Status = Status = 0x82");

    const qual::Quaternion quaternion;
    EXPECT_EQ(quaternion.w(), 1.0f);
    EXPECT_EQ(quaternion.x(), 0.0f);
    EXPECT_EQ(quaternion.status().flags(), 0);

    qual::Quaternion read;
    // W starts at 1 and is not in the object, so it reads as 0. A partial object does not leave
    // the other components at their defaults.
    read.fromJson(QJsonObject{{"x", 2.0}});
    EXPECT_EQ(read.w(), 0.0f);
    EXPECT_EQ(read.x(), 2.0f);
}
