// A map folder whose point clouds PCL's own tools wrote: the map loads them,
// and the point-cloud reader finds as many points as PCL wrote.
#include <mission/MapManager.h>

#include <scenedata/PcdLoader.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;

namespace {

/// Writes a coloured PLY of `count` points and has pcl_ply2pcd turn it into
/// an ASCII PCD; answers PCL's point count from the PCD header (-1 on failure).
int writeCloudWithPcl(const QString& pcd, int count)
{
    // The intermediate PLY lies in the map folder itself, as cloud0.pcd.ply beside cloud0.pcd, and
    // is removed after a successful conversion so that the map loader finds only PCL's output
    // there.
    const QString ply = pcd + QStringLiteral(".ply");
    {
        // The inner scope closes the file, which flushes its buffered text to disk before the
        // converter reads it.
        QFile file(ply);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        QByteArray text = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(count)
            + "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
              "property uchar green\nproperty uchar blue\nend_header\n";
        for (int i = 0; i < count; ++i) {
            // The remainders keep each colour within a uchar: point 100 becomes "10 -20 3 100 44
            // 188", its green being 300 % 256.
            text += QByteArray::number(i * 0.1) + ' ' + QByteArray::number(i * -0.2) + ' '
                + QByteArray::number(1 + i % 7) + ' ' + QByteArray::number(i % 256) + ' '
                + QByteArray::number(i * 3 % 256) + ' ' + QByteArray::number(i * 7 % 256) + '\n';
        }
        file.write(text);
    }
    QProcess process;
    process.start(QStringLiteral(PCL_PLY2PCD), {ply, pcd, QStringLiteral("-format"), QStringLiteral("0")});
    // A program that cannot be started also makes the wait return false, so it ends as -1 like a
    // timeout.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    QFile::remove(ply);
    QFile file(pcd);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The multiline option lets ^ and $ match around a single header line; the header comes first
    // in a PCD, so the first 4096 bytes are enough.
    const QRegularExpressionMatch points =
        QRegularExpression(QStringLiteral("^POINTS (\\d+)$"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(file.read(4096)));
    return points.hasMatch() ? points.captured(1).toInt() : -1;
}

TEST(MapFolderPclTest, CloudsPclWroteLoadWithTheirPointCounts)
{
    if (QStringLiteral(PCL_PLY2PCD).isEmpty())
        GTEST_SKIP() << "pcl_ply2pcd not found (install pcl-tools)";
    QTemporaryDir dir;
    const QDir map(dir.filePath(QStringLiteral("vio")));
    QDir().mkpath(map.path());
    const QList<int> counts{1, 250, 4099};
    QList<int> written;
    // The number in each file name is its index in `counts`, which the decoding loop below relies
    // on.
    for (int i = 0; i < counts.size(); ++i)
        written << writeCloudWithPcl(map.filePath(QStringLiteral("cloud%1.pcd").arg(i)), counts[i]);
    ASSERT_EQ(written, counts);
    {
        // This scope also closes its file before the folder is loaded.
        QFile trajectory(map.filePath(QStringLiteral("trajectory.traj")));
        ASSERT_TRUE(trajectory.open(QIODevice::WriteOnly));
        trajectory.write("t x y z qx qy qz qw\n");
        // Thirty poses follow the heading row, at 0 to 14.5 s; the heading must not count as a
        // pose.
        for (int i = 0; i < 30; ++i)
            trajectory.write(QByteArray::number(i * 0.5) + " 1 2 3 0 0 0 1\n");
    }

    MapManager manager;
    std::unique_ptr<MapData> loaded(MapManager::loadMapFolder(map.path(), Time(0, sec, true), false));
    ASSERT_NE(loaded, nullptr);
    // The plain pointer is taken first, because release() leaves `loaded` null while the map is
    // still needed below.
    MapData* mapData = loaded.get();
    ASSERT_TRUE(manager.add(loaded.release()));
    ASSERT_EQ(mapData->pointClouds().size(), counts.size());
    for (const PointCloudData* cloud : mapData->pointClouds()) {
        SCOPED_TRACE(cloud->pcFile().toStdString());
        // The expected count comes from the name, not the list position: "cloud2" without its
        // first five characters is 2, so 4099 points, whatever order the folder was read in.
        const int expected = counts.at(QFileInfo(cloud->pcFile()).completeBaseName().mid(5).toInt());
        EXPECT_EQ(PcdLoader::decode(cloud->pcFile(), nullptr, {}, QQuaternion()).size(), expected);
    }
    ASSERT_EQ(mapData->trajectories().size(), 1);
    EXPECT_EQ(mapData->trajectories().first()->points().size(), 30);

    // The spy watches both checks, so a count of 1 at the end also shows that the complete folder
    // raised no signal.
    QSignalSpy missing(&manager, &MapManager::mapFilesNotFound);
    EXPECT_TRUE(manager.checkMapsConsistency());
    const QString gone = map.filePath(QStringLiteral("cloud1.pcd"));
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_FALSE(manager.checkMapsConsistency());
    ASSERT_EQ(missing.count(), 1);
    EXPECT_EQ(missing[0][0].toString(), QStringLiteral("vio"));
    EXPECT_EQ(missing[0][1].toStringList(), QStringList{gone});
}

} // namespace
