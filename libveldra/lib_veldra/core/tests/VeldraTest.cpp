// The central object over the real flight manager, scheduler, notifier,
// settings and analytics client, with the fake firmware update manager and
// drones built by the test robot creator.

#include <core/CoreSettings.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>

#include <QString>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

struct UpToDateCase
{
    const char* latest;
    const char* current;
    bool upToDate;
};

class VeldraUpToDateTest : public ::testing::TestWithParam<UpToDateCase>
{
};

} // namespace

TEST_P(VeldraUpToDateTest, ComparesReleaseVersions)
{
    const UpToDateCase& row = GetParam();
    EXPECT_EQ(Veldra::isUpToDate(QString::fromUtf8(row.latest), QString::fromUtf8(row.current)), row.upToDate)
        << "latest " << row.latest << ", current " << row.current;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VeldraUpToDateTest,
    ::testing::Values(
        // Both release versions: plain text order.
        UpToDateCase{"2023.10", "2023.10", true}, UpToDateCase{"2023.10", "2023.09", false},
        UpToDateCase{"2023.10", "2023.11", true}, UpToDateCase{"2023.12.0", "2024.01.3", true},
        // Character by character: "1" precedes "9".
        UpToDateCase{"2023.10.9", "2023.10.10", false}, UpToDateCase{"2023.10.10", "2023.10.9", true},
        // A shorter prefix is the smaller text.
        UpToDateCase{"2023.10.1", "2023.10", false}, UpToDateCase{"2023.10", "2023.10.1", true},
        // Exactly one release version: it wins, whatever the texts.
        UpToDateCase{"2023.10", "2023.9", false}, UpToDateCase{"2023.9", "2023.10", true},
        UpToDateCase{"2023.10", "dev-9999", false}, UpToDateCase{"dev-build", "2000.01", true},
        // Empty texts are no release versions and the smallest text.
        UpToDateCase{"", "", true}, UpToDateCase{"2023.10", "", false}, UpToDateCase{"", "2023.10", true},
        UpToDateCase{"dev", "", false}, UpToDateCase{"", "dev", true},
        // Neither a release version: plain text order, case-sensitive.
        UpToDateCase{"1.4.0", "1.3.9", false}, UpToDateCase{"1.4.0", "1.4.0", true},
        UpToDateCase{"abc", "ABC", false}, UpToDateCase{"ABC", "abc", true}));

// The published object is null before it is set, after it is cleared and as
// soon as it is destroyed.
TEST(VeldraProviderTest, NullAfterDestruction)
{
    VeldraProvider::set(nullptr);
    EXPECT_EQ(VeldraProvider::get(), nullptr);
    auto veldra = std::make_unique<Veldra>(nullptr, nullptr, nullptr, nullptr, nullptr);
    VeldraProvider::set(veldra.get());
    EXPECT_EQ(VeldraProvider::get(), veldra.get());
    veldra.reset();
    EXPECT_EQ(VeldraProvider::get(), nullptr);

    Veldra other(nullptr, nullptr, nullptr, nullptr, nullptr);
    VeldraProvider::set(&other);
    EXPECT_EQ(VeldraProvider::get(), &other);
    VeldraProvider::set(nullptr);
    EXPECT_EQ(VeldraProvider::get(), nullptr);
}
