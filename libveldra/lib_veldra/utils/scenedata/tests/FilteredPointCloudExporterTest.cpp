/*
 * Tests the export that reads PCD and LAS files, filters their points and writes them to one LAS
 * file. Each ExportFiles test starts with its own folder, a small input of each kind and a new
 * task; run() exports to the current output with the current info, which a test may replace first.
 * The outcome is then checked through the task's metrics and steps and by decoding the output
 * again. Step 0 is the saving step, and entry i has step i + 1. A separate test compares memory
 * peaks for two input sizes.
 */
#include "SceneTestFiles.h"

#include <scenedata/FilteredPointCloudExporter.h>
#include <scenedata/LasLoader.h>
#include <scenedata/LineLimit.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <veldratest/ProcessMemory.h>
#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>

using korv::ColoredDataPoint;
using korv::FilteredPointCloudExporter;
using korv::TaskInfo;
using korv::TaskInfoPtr;
using scenetest::seconds;
using Entry = FilteredPointCloudExporter::MapExportInfo;

namespace {

const QString NothingKeptText = "No point is inside the chosen time and height";

/// Input files: a PCD file of three points, one of them beyond 500 m, and a LAS
/// file of two points with recording times.
class ExportFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The upper-case ending also checks that the kind of file is recognised regardless of
        // case.
        pcd = scenetest::writeFile(dir, "a.PCD", "DATA ascii\n1 2 3 0\n4 5 6 0\n900 0 0 0\n");
        las = dir.filePath("b.las");
        const QList<ColoredDataPoint> lasPoints{
            ColoredDataPoint(QVector3D(10, 20, 30), Qt::blue, 100.0f, seconds(7.5)),
            ColoredDataPoint(QVector3D(-1, -2, -3), Qt::green, 200.0f, seconds(8.25)),
        };
        // Format 3 holds both a recording time and a colour, so these points serve as timed input.
        // A failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(korv::LasLoader::encode(las, lasPoints, 3, TaskInfoPtr::create()));
        output = dir.filePath("out.las");
    }

    bool run(const QList<Entry>& entries, const FilteredPointCloudExporter::KeepFunction& keep)
    {
        return FilteredPointCloudExporter::filterAndSaveLasFiles(entries, output, keep, info);
    }

    QList<ColoredDataPoint> readOutput() { return korv::LasLoader::decode(output, TaskInfoPtr::create()); }

    static bool keepAll(ColoredDataPoint&, bool) { return true; }

    QTemporaryDir dir;
    QString pcd;
    QString las;
    QString output;
    TaskInfoPtr info = TaskInfoPtr::create();
};

// A key the task lacks gives an invalid QVariant, which converts to 0, so tests for a metric's
// absence use contains() instead.
QVariant metric(const TaskInfoPtr& info, const QString& key)
{
    return info->metrics().value(key);
}

} // namespace

TEST_F(ExportFiles, MergesPcdAndLasFilesIntoOneFormat1File)
{
    ASSERT_TRUE(run({{QFileInfo(pcd), true}, {QFileInfo(las), false}}, keepAll));

    // This metric repeats the entry's flag, not what the file carries: the PCD file has no times
    // and still gives true, the timed LAS file false.
    EXPECT_EQ(metric(info, "dataHasTimeInfo0"), QVariant(true));
    EXPECT_EQ(metric(info, "dataType0"), QVariant("pcd"));
    EXPECT_EQ(metric(info, "dataHasTimeInfo1"), QVariant(false));
    EXPECT_EQ(metric(info, "dataType1"), QVariant("las"));
    EXPECT_EQ(metric(info, "numPointsBefore").toULongLong(), 4u); // the point beyond 500 m is not loaded
    EXPECT_EQ(metric(info, "numPointsAfter").toLongLong(), 4);
    EXPECT_EQ(info->result(), korv::Tasks::Success);

    const QList<TaskInfoPtr> steps = info->subTasks();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0]->title(), "Saving files");
    EXPECT_EQ(steps[1]->title(), "Loading and filtering file " + QFileInfo(pcd).absoluteFilePath());
    EXPECT_EQ(steps[2]->title(), "Loading and filtering file " + QFileInfo(las).absoluteFilePath());
    for (const TaskInfoPtr& step : steps)
        EXPECT_TRUE(step->isSuccess()) << step->title().toStdString();

    // LAS 1.4, point format 1: 28-byte records after the 375-byte header.
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // That makes 375 + 112 = 487 bytes, so nothing follows the records. Bytes 24 and 25 hold the
    // major and minor version, byte 104 the point format.
    EXPECT_EQ(bytes.size(), 375 + 4 * 28);
    EXPECT_EQ(bytes.left(4), "LASF");
    EXPECT_EQ(bytes.at(24), 1);
    EXPECT_EQ(bytes.at(25), 4);
    EXPECT_EQ(bytes.at(104), 1);

    // PCD points turned a quarter turn clockwise about z, then the LAS points, in order.
    const QList<ColoredDataPoint> written = readOutput();
    ASSERT_EQ(written.size(), 4);
    // The turn takes (x, y, z) to (y, -x, z), so (4, 5, 6) becomes (5, -4, 6); the LAS points keep
    // their axes.
    const QVector3D expected[] = {{2, -1, 3}, {5, -4, 6}, {10, 20, 30}, {-1, -2, -3}};
    for (int i = 0; i < 4; ++i) {
        // LAS stores coordinates as scaled integers, so they are compared within a tolerance.
        EXPECT_NEAR(written[i].v().x(), expected[i].x(), 0.0011f) << i;
        EXPECT_NEAR(written[i].v().y(), expected[i].y(), 0.0011f) << i;
        EXPECT_NEAR(written[i].v().z(), expected[i].z(), 0.0011f) << i;
    }
    // Points without a recording time come back with 0 s once written in format 1.
    EXPECT_TRUE(written[0].timeRecorded() == seconds(0.0));
    EXPECT_TRUE(written[2].timeRecorded() == seconds(7.5));
    EXPECT_EQ(written[3].intensity(), 200.0f);
}

// The predicate runs once for each loaded point, in entry order, and takes the point by reference,
// so what it assigns is what is written. Three of the four points have a z of 0 or more and are
// kept.
TEST_F(ExportFiles, PredicateSeesTheTimeFlagAndMayChangeThePoint)
{
    QList<bool> flags;
    ASSERT_TRUE(run({{QFileInfo(pcd), false}, {QFileInfo(las), true}}, [&flags](ColoredDataPoint& p, bool timed) {
        flags.append(timed);
        if (p.v().z() < 0)
            return false;
        p = ColoredDataPoint(p.v() + QVector3D(100, 0, 0), p.color(), timed ? 4321.0f : 1.0f, p.timeRecorded());
        return true;
    }));
    // The rejected point counts here too, since the flag is noted before the height test.
    EXPECT_EQ(flags, QList<bool>({false, false, true, true}));
    EXPECT_EQ(metric(info, "numPointsBefore").toULongLong(), 4u);
    EXPECT_EQ(metric(info, "numPointsAfter").toLongLong(), 3);
    const QList<ColoredDataPoint> written = readOutput();
    ASSERT_EQ(written.size(), 3);
    // Index 2 is the first LAS point, after both PCD points: 10 + 100 = 110.
    EXPECT_NEAR(written[2].v().x(), 110.0f, 0.0011f);
    EXPECT_EQ(written[2].intensity(), 4321.0f);
    EXPECT_EQ(written[0].intensity(), 1.0f);
}

// A cloud is tested by time only when its points carry recording times: a
// PCD file (x, y, z and a colour) and a LAS file of point format 2 carry
// none, so their points reach the predicate without the time flag whatever
// the map says; a LAS file of format 1 or 3 carries them.
TEST_F(ExportFiles, TimesAreTestedOnlyInCloudsThatCarryThem)
{
    const QList<ColoredDataPoint> points{ColoredDataPoint(QVector3D(1, 2, 3), Qt::red, 5.0f, seconds(4.5))};
    struct Case
    {
        const char* name;
        QString path;
        bool flag;
        bool tested;
    };
    const QString format1 = dir.filePath("f1.las");
    const QString format2 = dir.filePath("f2.las");
    ASSERT_TRUE(korv::LasLoader::encode(format1, points, 1, TaskInfoPtr::create()));
    ASSERT_TRUE(korv::LasLoader::encode(format2, points, 2, TaskInfoPtr::create()));
    // Each case gives the file, what the map says and the flag the predicate must see, which is
    // true only when both the map and the file's format have times.
    const Case cases[] = {
        {"pcd of a map with times", pcd, true, false},   {"las format 2", format2, true, false},
        {"las format 1", format1, true, true},           {"las format 3", las, true, true},
        {"las of a map without times", las, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<bool> flags;
        info = TaskInfoPtr::create();
        ASSERT_TRUE(run({{QFileInfo(c.path), c.flag}}, [&flags](ColoredDataPoint&, bool timed) {
            flags.append(timed);
            return true;
        }));
        // Without this, an export that never called the predicate would compare two empty lists
        // and pass.
        ASSERT_FALSE(flags.isEmpty());
        EXPECT_EQ(flags, QList<bool>(flags.size(), c.tested));
    }
}

// An unknown ending does not fail the export: only the two LAS points count. Metrics are numbered
// by entry, so the LAS file keeps number 1 although entry 0 has no type.
TEST_F(ExportFiles, FilesOfOtherKindsContributeNothing)
{
    const QString text = scenetest::writeFile(dir, "c.txt", "1 2 3 0\n");
    ASSERT_TRUE(run({{QFileInfo(text), true}, {QFileInfo(las), false}}, keepAll));
    EXPECT_EQ(info->subTasks()[1]->state(), korv::Tasks::Running);
    EXPECT_FALSE(info->metrics().contains("dataType0"));
    EXPECT_EQ(metric(info, "dataHasTimeInfo0"), QVariant(true));
    EXPECT_EQ(metric(info, "dataType1"), QVariant("las"));
    EXPECT_EQ(metric(info, "numPointsBefore").toULongLong(), 2u);
}

// A missing file fails its own step only; the task still succeeds with the two points of the other
// file.
TEST_F(ExportFiles, MissingInputIsSkippedAndReportedOnItsStep)
{
    const QString missing = dir.filePath("gone.pcd");
    ASSERT_TRUE(run({{QFileInfo(missing), true}, {QFileInfo(las), false}}, keepAll));
    EXPECT_EQ(info->subTasks()[1]->result(), korv::Tasks::Failure);
    EXPECT_EQ(info->result(), korv::Tasks::Success);
    EXPECT_EQ(readOutput().size(), 2);
}

// A file that fails once some of its points were read (a PCD file whose
// line is too long) contributes none of them, whether they were few or more
// than the export sets aside at once; the files around it are exported.
TEST_F(ExportFiles, AFileThatFailsPartWayContributesNothing)
{
    const QString second = dir.filePath("d.las");
    ASSERT_TRUE(QFile::copy(las, second));
    for (const int before : {3, 70000}) {
        SCOPED_TRACE(before);
        QByteArray text("DATA ascii\n");
        for (int i = 0; i < before; ++i)
            text += "1 2 3 0\n";
        // One byte over the bound, and on the last line, so all the good lines come before the
        // failure.
        text += QByteArray(korv::MaxTextLineLength + 1, '1') + '\n';
        const QString broken = scenetest::writeFile(dir, QStringLiteral("broken-%1.pcd").arg(before), text);
        // A new task for each round keeps the steps and metrics of the earlier one out of the
        // checks below.
        info = TaskInfoPtr::create();
        ASSERT_TRUE(run({{QFileInfo(las), true}, {QFileInfo(broken), true}, {QFileInfo(second), true}}, keepAll));
        EXPECT_EQ(info->subTasks()[2]->result(), korv::Tasks::Failure);
        // Two points from each LAS file; those read from the broken file are not counted even as
        // points before filtering.
        EXPECT_EQ(metric(info, "numPointsBefore").toULongLong(), 4u);
        EXPECT_EQ(metric(info, "numPointsAfter").toLongLong(), 4);
        const QList<ColoredDataPoint> written = readOutput();
        ASSERT_EQ(written.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(written[i].timeRecorded().value(korv::sec), i % 2 ? 8.25 : 7.5) << i;
    }
}

TEST_F(ExportFiles, NothingKeptWritesNothingAndFails)
{
    QFile earlier(output);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export");
    earlier.close();

    EXPECT_FALSE(run({{QFileInfo(pcd), true}, {QFileInfo(las), false}}, [](ColoredDataPoint&, bool) { return false; }));
    EXPECT_EQ(metric(info, "numPointsAfter").toLongLong(), 0);
    EXPECT_EQ(info->subTasks()[0]->state(), korv::Tasks::Waiting);
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
    EXPECT_EQ(info->message(), NothingKeptText);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier export");
}

// Without entries the saving step is still added, and the task fails as no point is kept.
TEST_F(ExportFiles, NoEntriesFails)
{
    EXPECT_FALSE(run({}, keepAll));
    ASSERT_EQ(info->subTasks().size(), 1);
    EXPECT_EQ(info->subTasks()[0]->title(), "Saving files");
    EXPECT_EQ(metric(info, "numPointsBefore").toULongLong(), 0u);
    EXPECT_EQ(metric(info, "numPointsAfter").toLongLong(), 0);
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(ExportFiles, FailedWriteIsAFailureAndLeavesNoFile)
{
    // The folder does not exist, so the open fails with ENOENT although both points were kept.
    output = dir.filePath("no-such-folder/out.las");
    EXPECT_FALSE(run({{QFileInfo(las), false}}, keepAll));
    const TaskInfoPtr saving = info->subTasks()[0];
    EXPECT_EQ(saving->result(), korv::Tasks::Failure);
    EXPECT_EQ(saving->firstMessage(), QString("Could not open file %1: %2").arg(output, qt_error_string(ENOENT)));
    EXPECT_EQ(info->result(), korv::Tasks::Failure);
    // The writer's reason, in the system's words; never a word on points.
    EXPECT_EQ(info->message(), saving->firstMessage());
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(ExportFiles, AbortEndsTheExportAfterTheFileBeingRead)
{
    const QString third = dir.filePath("c.las");
    ASSERT_TRUE(QFile::copy(las, third));
    bool wired = false;
    // The handler relies on the new step being in the list already when the signal comes: saving,
    // first file and second file make 3. The later check of wired proves that this branch was
    // reached.
    QObject::connect(info.data(), &TaskInfo::subTaskAdded, [&](const TaskInfoPtr& step) {
        // The second file's step: abort while that file is being read.
        if (info->subTasks().size() == 3 && !wired) {
            wired = true;
            QObject::connect(step.data(), &TaskInfo::started, info.data(), &TaskInfo::abort);
        }
    });
    EXPECT_FALSE(run({{QFileInfo(pcd), true}, {QFileInfo(las), false}, {QFileInfo(third), false}}, keepAll));
    ASSERT_TRUE(wired);
    const QList<TaskInfoPtr> steps = info->subTasks();
    // The file being read is finished, the third is never started and nothing is saved. An abort
    // leaves NoResult, not Failure.
    EXPECT_TRUE(steps[2]->isSuccess());
    EXPECT_EQ(steps[3]->state(), korv::Tasks::Waiting);
    EXPECT_EQ(steps[0]->state(), korv::Tasks::Waiting);
    EXPECT_EQ(info->result(), korv::Tasks::NoResult);
    // The totals are set only once the files have been gone through, so an abort leaves them out.
    EXPECT_FALSE(info->metrics().contains("numPointsBefore"));
    EXPECT_FALSE(info->metrics().contains("dataType2"));
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(ExportFiles, EmptyPredicateKeepsEveryPoint)
{
    ASSERT_TRUE(run({{QFileInfo(las), false}}, {}));
    EXPECT_EQ(metric(info, "numPointsAfter").toLongLong(), 2);
    EXPECT_EQ(readOutput().size(), 2);
}

// The kept points go to the file as they are read, a block at a time: the
// export's peak does not grow with the points it writes, whether they come
// from a LAS file or a PCD file.
TEST(FilteredPointCloudExportMemory, APeakThatDoesNotGrowWithThePoints)
{
    if (veldratest::underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's quarantine holds what is freed";
    QTemporaryDir dir;
    const qint64 few = 250000;
    const qint64 many = 1000000;
    // A line of points 0.4 mm apart along x (within 500 m of the origin),
    // every fourth one above the height the filter keeps; LAS points carry
    // times.
    const auto pointOf = [](qint64 i) {
        // The last point is at about 400 m, inside the 500 m bound. Heights run 1, 1, 1, 50 in
        // turn, so three quarters are kept: 187500 of 250000 and 750000 of 1000000.
        return ColoredDataPoint(QVector3D(float(i) * 0.0004f, 2.0f, i % 4 == 3 ? 50.0f : 1.0f), Qt::white,
                                float(i % 1000), seconds(double(i) * 0.01));
    };
    const auto makeLas = [&](qint64 count) {
        QList<ColoredDataPoint> points;
        for (qint64 i = 0; i < count; ++i)
            points.append(pointOf(i));
        const QString path = dir.filePath(QStringLiteral("in-%1.las").arg(count));
        EXPECT_TRUE(korv::LasLoader::encode(path, points, 1, TaskInfoPtr()));
        return path;
    };
    const auto makePcd = [&](qint64 count) {
        QByteArray text("DATA ascii\n");
        for (qint64 i = 0; i < count; ++i) {
            const QVector3D v = pointOf(i).v();
            text += QByteArray::number(v.x()) + ' ' + QByteArray::number(v.y()) + ' ' + QByteArray::number(v.z())
                  + " 0\n";
        }
        return scenetest::writeFile(dir, QStringLiteral("in-%1.pcd").arg(count), text);
    };
    // The quarter turn of PCD points is about z, so it leaves the height alone and both kinds lose
    // the same points.
    const auto keepLow = [](ColoredDataPoint& point, bool) { return point.v().z() < 10.0f; };
    for (const bool las : {true, false}) {
        SCOPED_TRACE(las ? "LAS" : "PCD");
        // Both inputs are made before the first measurement, so the lists and texts they take do
        // not count in a peak.
        const QString inputs[] = {las ? makeLas(few) : makePcd(few), las ? makeLas(many) : makePcd(many)};
        qint64 peaks[2] = {};
        for (int run = 0; run < 2; ++run) {
            const QString output = dir.filePath(QStringLiteral("out-%1-%2.las").arg(las).arg(run));
            const TaskInfoPtr info = TaskInfoPtr::create();
            // Gives freed heap pages back to the system; otherwise the export could reuse them and
            // its peak would look smaller.
            malloc_trim(0);
            peaks[run] = veldratest::peakAddedBy([&] {
                EXPECT_TRUE(FilteredPointCloudExporter::filterAndSaveLasFiles({{QFileInfo(inputs[run]), true}},
                                                                              output, keepLow, info))
                    << info->message().toStdString();
            });
            EXPECT_EQ(info->metrics().value("numPointsAfter").toLongLong(), (run ? many : few) * 3 / 4);
        }
        if (peaks[0] < 0 || peaks[1] < 0)
            GTEST_SKIP() << "this system does not let a process start a new peak of its memory";
        // What the further points take in the file written.
        const qint64 written = (many - few) * 3 / 4 * korv::LasHeader::PointDataRecordFormat1Size;
        std::cout << (las ? "LAS" : "PCD") << " export of " << few << " and of " << many << " points: peak +"
                  << peaks[0] / 1048576.0 << " MiB and +" << peaks[1] / 1048576.0 << " MiB (the further points: "
                  << written / 1048576.0 << " MiB in the file)" << std::endl;
        // With 28-byte records, written is 562500 * 28 = 15750000 bytes, and the larger export
        // must add less than a quarter of that, 3937500. Holding all the kept points in memory,
        // even as bare records, would exceed it.
        EXPECT_LT(peaks[1] - peaks[0], written / 4);
    }
}
