/*
 * Checks the sensors family, whose records are mostly fixed-size readings built from vectors,
 * statuses and timestamps. The builders give one inertial and one satellite reading that the tests
 * then write, read and alter. Version 2 adds a temperature to the inertial record, so its size
 * depends on the version passed in, and a null pointer selects the current layout. Further cases
 * cover arrays of the wrong length in JSON, NaN comparison and messages that share one record type
 * but must raise different signals.
 */
#include "RobotStateChecks.h"

#include <sensorswire/Accel.h>
#include <sensorswire/Baro.h>
#include <sensorswire/Gnss.h>
#include <sensorswire/Gyro.h>
#include <sensorswire/Imu.h>
#include <sensorswire/ImuWithOrientation.h>
#include <sensorswire/Mag.h>
#include <sensorswire/SensorsFamily.h>
#include <sensorswire/TimeOfFlight.h>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace familytest;
using namespace robotstatetest;

namespace {

qual::Status status(quint8 bits)
{
    qual::Status value;
    value.setFlags(bits);
    return value;
}

qual::Vector3 vector(float x, float y, float z)
{
    return qual::Vector3(x, y, z, status(0));
}

sens::Imu imu()
{
    // The timestamp does not fit in 32 bits, so a narrowed copy would not compare equal.
    return sens::Imu(vector(0.25f, -0.5f, 9.75f), vector(0.01f, 0.02f, -0.03f), 1700000000123ull, 36.5f);
}

sens::Gnss gnss()
{
    // The covariances have six entries each, and their statuses differ, 0x04 for the position and
    // 0 for the velocity.
    return sens::Gnss(qual::GeoPosition(46.5197, 6.6323, 412.5f, status(0)),
                      kelnetqt::Array<float, 6>({1.0f, 0.1f, 0.2f, 2.0f, 0.3f, 4.0f}), status(0x04),
                      vector(1.5f, -0.5f, 0.125f), kelnetqt::Array<float, 6>({0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f}),
                      status(0), 14, 1.25f);
}

} // namespace

TEST(SensorsFamily, IdentityAndMessages)
{
    sens::SensorsFamily family;
    checkFamily(family, 18, 2, 0xFF83, "SensorsFamily",
                {{1, "PayloadHighG", "sens::Accel"},
                 {2, "TimeOfFlight", "sens::TimeOfFlight"},
                 {3, "AvionicsFcImu1", "sens::Imu"},
                 {4, "AvionicsDsmImu1", "sens::ImuWithOrientation"},
                 {5, "VioImu", "sens::Imu"},
                 {6, "CameraImu", "sens::Imu"},
                 {7, "Baro", "sens::Baro"},
                 {8, "Gnss", "sens::Gnss"},
                 {9, "Mag", "sens::Mag"}});
    EXPECT_EQ(sens::SensorsFamily::Hash, 0xFF83);
    // Nine messages give 9 + 1 + 3 * 9 = 37.
    EXPECT_EQ(ownMethods(family), 37);
    EXPECT_EQ(family.messageName(10), "Unknown(0x0a)");
    veldratest::LogCapture log;
    // The content is as long as a current Imu record, yet the unknown id alone decides that it is
    // not dispatched.
    deliver(family, 10, QByteArray(38, '\0'));
    EXPECT_EQ(log.texts(), QStringList({"Unsupported message id: 10 for family 18"}));
}

TEST(SensorsFamily, RecordSizes)
{
    // Two vectors of 13 bytes and an 8-byte timestamp make 34, and the temperature float brings
    // the last size to 38. An orientation adds four floats and a status, 17 bytes, hence 51 and
    // 55.
    checkBands(18, {{record(imu()), {34, 34, 38}},
                    {record(sens::Imu()), {34, 34, 38}},
                    {record(sens::ImuWithOrientation(imu(), qual::Quaternion(0.5f, 0.5f, -0.5f, 0.5f, status(1)))),
                     {51, 51, 55}}});
    // A Gnss record adds up to 21 for the position, 24 + 1 for its covariance and status, 13 for
    // the velocity, 24 + 1 again, then 1 and 4 for NumSat and PDop, 89 in all.
    checkRecords(18, 2,
                 {{record(sens::Accel(vector(30.0f, -1.0f, 2.0f), 99)), 21},
                  {record(sens::Gyro(vector(0.1f, 0.2f, 0.3f), 100)), 21},
                  {record(sens::Mag(vector(0.2f, 0.0f, -0.4f), 101)), 21,
                   "Mag:\n- Mag = Vector3:\n- X = 0.200000- Y = 0.000000- Z = -0.400000- Status = Status = 0x0"
                   "- Timestamp = 101"},
                  {record(sens::Baro(qual::FloatValue(101325.0f, status(0)), qual::FloatValue(21.5f, status(2)), 7)),
                   18},
                  {record(sens::TimeOfFlight(qual::Int16Value(1500, status(0)), 12, 3, 8)), 14},
                  {record(gnss()), 89}});
}

TEST(SensorsFamily, ImuTemperatureFromVersionTwo)
{
    // The same version must be used for writing and reading, because the bytes themselves do not
    // say whether a temperature follows.
    const WireVersions one(18, 1);
    sens::Imu read;
    EXPECT_TRUE(read.fromBinary(imu().toBinary(&one), &one));
    // The temperature is absent from the version 1 bytes, so the fresh record keeps its 0.
    EXPECT_EQ(read.temperature(), 0.0f);
    EXPECT_EQ(read.timestamp(), imu().timestamp());
    sens::Imu current;
    EXPECT_TRUE(current.fromBinary(imu().toBinary(nullptr), nullptr));
    EXPECT_EQ(current, imu());
    EXPECT_TRUE(imu().toJson().toObject().contains("temperature"));

    // The quaternion default travels when never set.
    const sens::ImuWithOrientation withOrientation;
    EXPECT_EQ(withOrientation.orientation().w(), 1.0f);
    EXPECT_EQ(withOrientation.orientation().x(), 0.0f);
    // The orientation starts after the 38 bytes of the Imu, and its first float is w. 1.0f is
    // 0x3F800000, low byte first.
    EXPECT_EQ(withOrientation.toBinary(nullptr).mid(38, 4), hex("00 00 80 3F"));
}

TEST(SensorsFamily, GnssNamesAndArrays)
{
    const QJsonObject json = gnss().toJson().toObject();
    EXPECT_EQ(json.keys(), QStringList({"num_sat", "p_dop", "pos", "pos_cov", "pos_cov_status", "vel", "vel_cov",
                                        "vel_cov_status"}));
    EXPECT_EQ(json.value("pos_cov").toArray().size(), 6);
    EXPECT_TRUE(gnss().toString().endsWith("- NumSat = 14- PDop = 1.250000"));
    EXPECT_TRUE(gnss().toString().contains("- PosCov = 1.000000\n0.100000\n0.200000\n2.000000\n0.300000\n4.000000-"));

    QJsonObject shortCov = json;
    shortCov.insert("pos_cov", QJsonArray({7, 8, 9}));
    shortCov.insert("vel_cov", QJsonArray({1, 2, 3, 4, 5, 6, 7, 8}));
    // Starts with a filled record, so the zeros expected below cannot be leftovers: entries 3 to 5
    // held 2.0, 0.3 and 4.0.
    sens::Gnss read = gnss();
    EXPECT_TRUE(read.fromJson(shortCov));
    // A short JSON array is filled up with zeros and a long one is cut after six entries. The
    // outer parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(read.posCov(), (kelnetqt::Array<float, 6>({7, 8, 9, 0, 0, 0})));
    EXPECT_EQ(read.velCov(), (kelnetqt::Array<float, 6>({1, 2, 3, 4, 5, 6})));
    shortCov.remove("pos_cov");
    EXPECT_TRUE(read.fromJson(shortCov));
    // Without the key the array is cleared, although the record held 7, 8 and 9 from the read
    // before.
    EXPECT_EQ(read.posCov(), (kelnetqt::Array<float, 6>()));
}

TEST(SensorsFamily, GnssNanUnequalToItsCopy)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    sens::Gnss dop = gnss();
    dop.setPDop(nan);
    const sens::Gnss dopCopy = dop;
    // NaN is unequal to itself, so a record holding one differs even from its own copy. Code that
    // detects changes by comparing records would see a change each time.
    EXPECT_FALSE(dop == dopCopy);
    EXPECT_TRUE(dop != dopCopy);
    sens::Gnss covariance = gnss();
    // One NaN within an array is enough to make the whole record unequal.
    covariance.editVelCov()[4] = nan;
    const sens::Gnss covarianceCopy = covariance;
    EXPECT_FALSE(covariance == covarianceCopy);
}

TEST(SensorsFamily, ImuMessagesReachTheirOwnSignals)
{
    sens::SensorsFamily family;
    QSignalSpy fc(&family, &sens::SensorsFamily::avionicsFcImu1Received);
    QSignalSpy vio(&family, &sens::SensorsFamily::vioImuReceived);
    QSignalSpy camera(&family, &sens::SensorsFamily::cameraImuReceived);
    QSignalSpy dsm(&family, &sens::SensorsFamily::avionicsDsmImu1Received);
    // Three messages get identical bytes, so the signal is the one thing that tells them apart.
    const QByteArray bytes = imu().toBinary(nullptr);
    deliver(family, 3, bytes);
    deliver(family, 5, bytes);
    deliver(family, 6, bytes);
    deliver(family, 4, sens::ImuWithOrientation(imu(), qual::Quaternion()).toBinary(nullptr));
    EXPECT_EQ(lastRecord<sens::Imu>(fc), imu());
    EXPECT_EQ(lastRecord<sens::Imu>(vio), imu());
    EXPECT_EQ(lastRecord<sens::Imu>(camera), imu());
    EXPECT_EQ(lastRecord<sens::ImuWithOrientation>(dsm).imu(), imu());
    // With a record read from each of the four spies, a total of four rules out a message that
    // raised a second signal as well.
    EXPECT_EQ(fc.count() + vio.count() + camera.count() + dsm.count(), 4);
}
