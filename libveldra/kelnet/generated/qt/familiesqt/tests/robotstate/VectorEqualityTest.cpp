// Records inside vectors compare element by element: a record holding a NaN
// is unequal to its copy also when it sits in a vector that shares its
// storage with the copy's.

#include <systemwire/HardwareTemperatures.h>

#include <gtest/gtest.h>

#include <limits>

TEST(SystemFamily, NanInsideAVectorOfRecordsIsUnequalToItsCopy)
{
    sys::HardwareTemperatures temperatures;
    temperatures.editTemperatures().append(sys::HardwareTemperature(
        id::Device(id::Component::Battery, 0), qual::FloatValue(std::numeric_limits<float>::quiet_NaN(), qual::Status())));
    const sys::HardwareTemperatures copy = temperatures;
    EXPECT_FALSE(copy == temperatures);
    EXPECT_TRUE(copy != temperatures);
    EXPECT_FALSE(temperatures.temperatures() == copy.temperatures());

    // Without a NaN, copies and values built apart compare equal.
    sys::HardwareTemperatures plain;
    plain.editHumidities().append(
        sys::HardwareHumidity(id::Device(id::Component::Avionics, 1), qual::FloatValue(40.0f, qual::Status())));
    sys::HardwareTemperatures apart;
    apart.editHumidities().append(
        sys::HardwareHumidity(id::Device(id::Component::Avionics, 1), qual::FloatValue(40.0f, qual::Status())));
    EXPECT_EQ(plain, apart);
    EXPECT_EQ(plain, sys::HardwareTemperatures(plain));
}
