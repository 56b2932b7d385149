/*
 * Checks the state family, which mixes its own records with bare qualified values and with reset
 * messages that have no record. Two version gates matter here: family 1 governs the state records,
 * and family 19 governs the qualified values, whether sent alone or nested inside a record. The
 * tests set the gates separately and compare which bytes remain. Other cases cover default values,
 * the difference between a null and a missing quaternion in JSON, and two odometry messages with
 * the same record type.
 */
#include "RobotStateChecks.h"

#include <qualwire/FloatValue.h>
#include <qualwire/Orientation.h>
#include <qualwire/Quaternion.h>
#include <qualwire/Vector3.h>
#include <statewire/Ambient.h>
#include <statewire/EstimatedOdometry.h>
#include <statewire/IsStatic.h>
#include <statewire/MapReference.h>
#include <statewire/StateFamily.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace familytest;
using namespace robotstatetest;

namespace {

qual::FloatValue floatValue(float value)
{
    return qual::FloatValue(value, qual::Status());
}

qual::Vector3 stateVector(float x, float y, float z)
{
    return qual::Vector3(x, y, z, qual::Status());
}

st::Ambient ambient()
{
    return st::Ambient(floatValue(18.5f), floatValue(45.0f), floatValue(96000.0f));
}

st::EstimatedOdometry odometry()
{
    // The confidence is true because a default record has false, which makes a lost flag visible.
    return st::EstimatedOdometry(qual::Quaternion(0.5f, 0.5f, 0.5f, 0.5f, qual::Status()), stateVector(1.0f, 2.0f, 3.0f),
                                 stateVector(0.1f, 0.0f, -0.1f), true);
}

} // namespace

TEST(StateFamily, IdentityAndMessages)
{
    st::StateFamily family;
    // Messages 7, 8 and 10 have an empty type because they carry no record.
    checkFamily(family, 1, 0, 0xFFE1, "StateFamily",
                {{1, "Attitude", "qual::Orientation"},
                 {2, "Position", "qual::Vector3"},
                 {3, "Velocity", "qual::Vector3"},
                 {4, "Ambient", "st::Ambient"},
                 {5, "AltitudeReference", "qual::FloatValue"},
                 {6, "HeadingReference", "qual::FloatValue"},
                 {7, "ResetAltitudeReference", {}},
                 {8, "ResetHeadingReference", {}},
                 {9, "MapReference", "st::MapReference"},
                 {10, "ResetMapReference", {}},
                 {11, "EstimatedOdometryVio", "st::EstimatedOdometry"},
                 {12, "EstimatedOdometryLvio", "st::EstimatedOdometry"},
                 {13, "IsStatic", "st::IsStatic"}});
    EXPECT_EQ(st::StateFamily::Hash, 0xFFE1);
    // Written as a sum over the 13 messages, so a message without a record adds as many methods as
    // one with a record.
    EXPECT_EQ(ownMethods(family), 13 + 1 + 3 * 13);
    EXPECT_EQ(st::StateFamily::IsStaticId, 13);

    EXPECT_EQ(family.messageName(14), "Unknown(0x0e)");
    {
        veldratest::LogCapture log;
        deliver(family, 14, QByteArray(13, '\0'));
        EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 14 for family 1"}));
    }

    // A reset with content still signals.
    QSignalSpy reset(&family, &st::StateFamily::resetMapReferenceReceived);
    // The three bytes belong to no record and do not stop the signal.
    deliver(family, st::StateFamily::ResetMapReferenceId, hex("01 02 03"));
    EXPECT_EQ(reset.count(), 1);
}

TEST(StateFamily, Records)
{
    // A qualified float takes 4 + 1 bytes, a vector 12 + 1 and a quaternion 16 + 1. That gives 3 *
    // 5 = 15 for the ambient, 13 + 17 = 30 for the map reference and 17 + 13 + 13 + 1 = 44 for the
    // odometry.
    checkRecords(1, 0,
                 {{record(ambient()), 15},
                  {record(st::MapReference(stateVector(4.0f, -2.0f, 1.5f),
                                           qual::Quaternion(0.0f, 1.0f, 0.0f, 0.0f, qual::Status()))),
                   30},
                  {record(odometry()), 44},
                  {record(st::IsStatic(true)), 1, "IsStatic:\n- IsStatic = true"}});
    EXPECT_EQ(odometry().toJson().toObject().keys(),
              QStringList({"confidence", "position_estimate", "quaternion_estimate", "velocity_estimate"}));

    // The qualified payloads of messages 1 and 5.
    EXPECT_EQ(qual::Orientation(0.1f, 0.2f, 0.3f, qual::Status()).toBinary(nullptr).size(), 13);
    EXPECT_EQ(floatValue(120.0f).toBinary(nullptr).size(), 5);

    // Defaults: a unit quaternion, clear statuses, no confidence.
    const st::MapReference reference;
    // The default has w = 1, not four zeros, so an unset map reference still describes a valid
    // rotation.
    EXPECT_EQ(reference.quaternion(), qual::Quaternion(1.0f, 0.0f, 0.0f, 0.0f, qual::Status()));
    EXPECT_EQ(reference.position(), stateVector(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(st::EstimatedOdometry().confidence());
    EXPECT_EQ(st::EstimatedOdometry().quaternionEstimate().w(), 1.0f);
}

TEST(StateFamily, TwoGates)
{
    // Family 1 at 1: the records of the family move nothing, while the
    // attitude, gated by family 19 alone, still travels.
    st::StateFamily family;
    kelnetqt::FamiliesVersion table;
    // The family's own version is 0, so 1 is already above what its records support. Family 19 is
    // left unset in this table.
    table.setVersion(1, 1);
    family.setVersions(&table);
    const qual::Orientation attitude(1.0f, 2.0f, 3.0f, qual::Status());
    QList<QByteArray> sent = sentContents(family, [&] {
        family.sendAmbient(ambient());
        family.sendAttitude(attitude);
        family.sendAltitudeReference(floatValue(25.0f));
        family.sendIsStatic(st::IsStatic(true));
    });
    // The contents are listed in sending order. The attitude and the altitude reference are bare
    // qualified values and keep their bytes, while the ambient and the static flag become empty.
    EXPECT_EQ(sent, QList<QByteArray>({{}, attitude.toBinary(nullptr), floatValue(25.0f).toBinary(nullptr), {}}));
    QSignalSpy ambients(&family, &st::StateFamily::ambientReceived);
    // The signal is still raised for the empty body, with a default record.
    deliver(family, st::StateFamily::AmbientId, QByteArray());
    ASSERT_EQ(ambients.count(), 1);
    EXPECT_EQ(lastRecord<st::Ambient>(ambients), st::Ambient());

    // Family 1 at 0 and family 19 at 1: the qualified values inside are empty,
    // and the odometry keeps its confidence byte.
    WireVersions qualified(1, 0);
    qualified.set(19, 1);
    // The ambient consists of qualified values alone, so nothing remains, while the odometry also
    // has a plain bool.
    EXPECT_TRUE(ambient().toBinary(&qualified).isEmpty());
    EXPECT_EQ(odometry().toBinary(&qualified), hex("01"));
    st::EstimatedOdometry read;
    // Reading needs the same versions as writing. The gated quaternion and vectors then take no
    // bytes, and the single byte is read as the confidence.
    EXPECT_TRUE(read.fromBinary(hex("01"), &qualified));
    EXPECT_EQ(read, st::EstimatedOdometry(qual::Quaternion(), qual::Vector3(), qual::Vector3(), true));
}

TEST(StateFamily, MapReferenceQuaternionFromJson)
{
    QJsonObject json = st::MapReference(stateVector(1.0f, 1.0f, 1.0f),
                                        qual::Quaternion(0.0f, 0.0f, 1.0f, 0.0f, qual::Status()))
                           .toJson()
                           .toObject();
    // A null quaternion is read as the default one, with w = 1.
    json.insert("quaternion", QJsonValue());
    st::MapReference read;
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(read.quaternion(), qual::Quaternion());
    EXPECT_EQ(read.quaternion().w(), 1.0f);

    // A missing key behaves differently from null: the quaternion becomes all zeros, including w,
    // although the record held w = 1 from the previous read. The position is still present and is
    // read as before.
    json.remove("quaternion");
    EXPECT_TRUE(read.fromJson(json));
    EXPECT_EQ(read.quaternion(), qual::Quaternion(0.0f, 0.0f, 0.0f, 0.0f, qual::Status()));
    EXPECT_EQ(read.position(), stateVector(1.0f, 1.0f, 1.0f));
}

TEST(StateFamily, OdometryMessagesKeptApart)
{
    st::StateFamily family;
    QSignalSpy vio(&family, &st::StateFamily::estimatedOdometryVioReceived);
    QSignalSpy lvio(&family, &st::StateFamily::estimatedOdometryLvioReceived);
    const QByteArray bytes = odometry().toBinary(nullptr);
    // Both odometry messages use one record type, so just the id separates them. The silent first
    // spy shows that the bytes did not reach the other signal.
    deliver(family, st::StateFamily::EstimatedOdometryLvioId, bytes);
    EXPECT_EQ(vio.count(), 0);
    ASSERT_EQ(lvio.count(), 1);
    EXPECT_EQ(lastRecord<st::EstimatedOdometry>(lvio), odometry());
}
