// Map element files that are not what they claim: named pipes, a device of
// the test's own, sparse files of gigabytes holding no line end, headers that
// promise more than the file holds. Each reader answers at once with nothing
// (a failed task, or the error, says why), and reads no more than a line's
// bound into memory.
#include "SceneTestFiles.h"

#include <scenedata/LasLoader.h>
#include <scenedata/PcdLoader.h>
#include <scenedata/TrajectoryLoader.h>
#include <tasks/TaskInfo.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <veldratest/FullDevice.h>
#include <veldratest/HangGuard.h>
#include <veldratest/HostileFiles.h>

using namespace korv;

namespace {

enum class Reader { Pcd, Las, Trajectory };

struct Result
{
    qsizetype points = 0;
    /// The failed task's message, or the trajectory reader's error.
    QString error;
};

Result readWith(Reader reader, const QString& path)
{
    Result result;
    const QSharedPointer<TaskInfo> info(new TaskInfo);
    switch (reader) {
    case Reader::Pcd:
        result.points = PcdLoader::decode(path, info, {}, QQuaternion()).size();
        break;
    case Reader::Las:
        result.points = LasLoader::decode(path, info).size();
        break;
    case Reader::Trajectory:
        result.points =
            TrajectoryLoader::decode(path, QQuaternion(), QQuaternion(), scenetest::seconds(0), {}, &result.error)
                .size();
        return result;
    }
    EXPECT_EQ(info->result(), Tasks::Failure);
    result.error = info->message();
    return result;
}

/// What stands where the map file should be.
enum class Thing { Pipe, LinkToPipe, Device, SparseWithoutLineEnd };

struct HostileMapFile
{
    const char* name;
    Reader reader;
    Thing thing;
    /// A part of the reader's message.
    const char* message;
};

void PrintTo(const HostileMapFile& c, std::ostream* out)
{
    *out << c.name;
}

class HostileMapFilesTest : public ::testing::TestWithParam<HostileMapFile>
{
};

constexpr qint64 Sparse = qint64(2) << 30;

TEST_P(HostileMapFilesTest, AnswersAtOnceWithNothing)
{
    const HostileMapFile& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("element"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    switch (c.thing) {
    case Thing::Pipe:
        ASSERT_TRUE(veldratest::makeHostile(path, veldratest::Hostile::Pipe));
        break;
    case Thing::LinkToPipe:
        ASSERT_TRUE(veldratest::makeHostile(pipe, veldratest::Hostile::Pipe));
        ASSERT_TRUE(QFile::link(pipe, path));
        break;
    case Thing::Device:
        if (!veldratest::makeMemoryDevice(QFile::encodeName(path).constData(), veldratest::MemoryDevice::Zero))
            GTEST_SKIP() << "no device node can be made here";
        break;
    case Thing::SparseWithoutLineEnd: {
        // A header the reader takes, then nothing but zero bytes.
        const QByteArray header = c.reader == Reader::Pcd ? "TYPE F F F F\nDATA ascii\n" : "t x y z qx qy qz qw\n";
        ASSERT_FALSE(scenetest::writeFile(dir, QStringLiteral("element"), header).isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.resize(Sparse));
        break;
    }
    }

    veldratest::HangGuard guard({path, pipe});
    const Result result = readWith(c.reader, path);
    EXPECT_TRUE(guard.done()) << "a named pipe was opened: the read waited for a writer";
    EXPECT_EQ(result.points, 0);
    EXPECT_TRUE(result.error.contains(QLatin1String(c.message))) << result.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileMapFilesTest,
    ::testing::Values(HostileMapFile{"PcdPipe", Reader::Pcd, Thing::Pipe, "is a named pipe, not a regular file"},
                      HostileMapFile{"PcdLinkToPipe", Reader::Pcd, Thing::LinkToPipe, "is a named pipe"},
                      HostileMapFile{"PcdDevice", Reader::Pcd, Thing::Device, "is a character device"},
                      HostileMapFile{"PcdSparse", Reader::Pcd, Thing::SparseWithoutLineEnd, "line too long"},
                      HostileMapFile{"LasPipe", Reader::Las, Thing::Pipe, "is a named pipe, not a regular file"},
                      HostileMapFile{"LasDevice", Reader::Las, Thing::Device, "is a character device"},
                      HostileMapFile{"TrajectoryPipe", Reader::Trajectory, Thing::Pipe,
                                     "is a named pipe, not a regular file"},
                      HostileMapFile{"TrajectoryDevice", Reader::Trajectory, Thing::Device, "is a character device"},
                      HostileMapFile{"TrajectorySparse", Reader::Trajectory, Thing::SparseWithoutLineEnd,
                                     "line too long"}),
    [](const ::testing::TestParamInfo<HostileMapFile>& info) { return std::string(info.param.name); });

} // namespace
