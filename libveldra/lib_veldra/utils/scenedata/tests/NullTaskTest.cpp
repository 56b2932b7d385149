// Every reader, writer and filter of the library accepts a null task: it then
// does its work and reports nothing.

#include "SceneTestFiles.h"

#include <scenedata/FilteredPointCloudExporter.h>
#include <scenedata/LasLoader.h>
#include <scenedata/PcdLoader.h>
#include <scenedata/PointCloudFilter.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using korv::ColoredDataPoint;
using korv::TaskInfoPtr;
using korv::TimeVector;
using korv::TrajectoryPoint;
using scenetest::seconds;

namespace {

// Lays the points out as a flat grid at z = 1, 100 across and 700 deep with 0.05 spacing, recorded
// over the seconds 0 to 69. Point 12345, for example, lies at x = 2.25, y = 6.15 and has the time
// 12.
QList<ColoredDataPoint> cloud()
{
    QList<ColoredDataPoint> points;
    for (int i = 0; i < 70000; ++i) // more than one progress step
        points.append(ColoredDataPoint(QVector3D(float(i % 100) * 0.05f, float(i / 100) * 0.05f, 1.0f), Qt::red, 1.0f,
                                       seconds(i / 1000)));
    return points;
}

} // namespace

TEST(NullTask, ReadersWritersAndFiltersWorkWithoutOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<ColoredDataPoint> points = cloud();

    const QString pcd = scenetest::writeFile(dir, "cloud.pcd", "DATA ascii\n1 2 3 0\n4 5 6 0\n");
    EXPECT_EQ(korv::PcdLoader::decode(pcd, nullptr, {}, QQuaternion()).size(), 2);
    // The failure path also has to cope without a task, as it has an error to report and nowhere
    // to put it.
    EXPECT_TRUE(korv::PcdLoader::decode(dir.filePath("missing.pcd"), nullptr, {}, QQuaternion()).isEmpty());

    EXPECT_EQ(korv::PointCloudFilter::filterSpatially(points, nullptr, 7).size(),
              korv::PointCloudFilter::filterSpatially(points, TaskInfoPtr::create(), 7).size());
    TimeVector<TrajectoryPoint> trajectory;
    // The samples cover seconds 0 to 79, so every point's time falls inside the trajectory. The
    // sensor stands still, two units above the grid.
    for (int t = 0; t < 80; ++t)
        trajectory.append(TrajectoryPoint(seconds(t), QVector3D(2.5f, 17.0f, 3.0f), QQuaternion(), 0.0f));
    // The empty trajectory takes the filter through its other case, where no sensor positions
    // exist.
    for (const auto& path : {trajectory, TimeVector<TrajectoryPoint>()}) {
        const auto without = korv::PointCloudFilter::filterSpatioTemporally(points, nullptr, 6, false, path);
        const auto with = korv::PointCloudFilter::filterSpatioTemporally(points, TaskInfoPtr::create(), 6, false, path);
        EXPECT_EQ(without.size(), with.size());
    }

    const QString las = dir.filePath("cloud.las");
    ASSERT_TRUE(korv::LasLoader::encode(las, points, 3, nullptr));
    EXPECT_EQ(korv::LasLoader::decode(las, nullptr).size(), points.size());

    const QString exported = dir.filePath("export.las");
    const QList<korv::FilteredPointCloudExporter::MapExportInfo> files{
        {QFileInfo(pcd), false}, {QFileInfo(las), true}, {QFileInfo(dir.filePath("other.txt")), true}};
    EXPECT_TRUE(korv::FilteredPointCloudExporter::filterAndSaveLasFiles(files, exported, {}, nullptr));
    // All 70000 points of the LAS file and the 2 of the PCD file arrive. The .txt entry, which
    // does not exist, adds nothing and does not make the export fail.
    EXPECT_EQ(korv::LasLoader::decode(exported, nullptr).size(), points.size() + 2);
    // Nothing kept: nothing written, and still no task to report to.
    EXPECT_FALSE(korv::FilteredPointCloudExporter::filterAndSaveLasFiles(
        files, dir.filePath("none.las"), [](ColoredDataPoint&, bool) { return false; }, nullptr));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.las")));
}
