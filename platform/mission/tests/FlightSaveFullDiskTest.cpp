#include "FlightFixture.h"

#include <mission/FlightFile.h>

#include <fulldisk/FullDisk.h>


#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace korv;
using korv::missiontest::fillFlight;
using korv::missiontest::FlightFixture;
using korv::missiontest::patternImage;

namespace {

class FlightSaveFullDisk : public korv::testing::FullDiskTest
{
};

} // namespace

// An opened flight with points of interest saved on a disk with no room
// left: the save fails and says why, and the flight's files stay as they were
// (a small flight file is not replaced by an empty one, no picture is left
// half written).
TEST_F(FlightSaveFullDisk, ASaveThatFindsNoRoomKeepsTheFlightsFilesAndSaysWhy)
{
    FlightFixture fixture(QStringLiteral("3a3b3c3d-0000-4000-8000-000000000001"), disk().path());
    fillFlight(*fixture.flight, fixture.folder);
    QString error;
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get(), &error)) << qPrintable(error);
    std::unique_ptr<Flight> opened = fixture.makeFlight();
    ASSERT_TRUE(FlightFile::loadFlight(opened.get(), &error)) << qPrintable(error);
    const auto before = korv::testing::FullDisk::filesBelow(fixture.folder.path());
    ASSERT_LT(before.value(fixture.path).size(), 16 * 1024); // small enough to sit in a write buffer

    struct Edit
    {
        const char* what;
        std::function<void(Flight&)> apply;
    };
    const Edit edits[] = {
        {"a renamed point (the flight file alone)",
         [](Flight& flight) { flight.pois()->pois().value(QStringLiteral("poi-1"))->setName(QStringLiteral("Gap")); }},
        {"a new picture",
         [](Flight& flight) {
             flight.pois()->pois().value(QStringLiteral("poi-1"))->addSnapshot(
                 new Snapshot(QStringLiteral("snap-3"), new Picture(patternImage(64, 48, 3))));
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.apply(*opened);
        ASSERT_TRUE(disk().fill()) << qPrintable(disk().error());
        error.clear();
        EXPECT_FALSE(FlightFile::saveFlight(opened.get(), &error));
        EXPECT_TRUE(error.endsWith(qt_error_string(ENOSPC))) << qPrintable(error);
        EXPECT_EQ(korv::testing::FullDisk::filesBelow(fixture.folder.path()), before);
        ASSERT_TRUE(disk().release());
    }
    // With room again the edits are saved.
    EXPECT_TRUE(FlightFile::saveFlight(opened.get(), &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo::exists(fixture.folder.filePath(QStringLiteral("snapshots/snap-3.png"))));
}
