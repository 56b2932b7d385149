// The pieces of the frame and point-of-interest exports below the central
// object: which frames a range names, which picture names are refused, and
// what the clean-up of an aborted frame or point-of-interest export removes.

#include <core/FrameExportWorker_p.h>
#include <core/PoiExportWorker_p.h>

#include <photogramexport/Pix4dProjectWriter.h>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace korv;

namespace {

Time seconds(double value, bool valid = true)
{
    return Time(value, sec, valid);
}

using coretest::fileNames;
using coretest::readFile;
using coretest::writeFile;

struct RangeCase
{
    const char* label;
    Time start, end, interval, offset;
    QStringList names;
};

class FrameExportRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(FrameExportRangeTest, NamesFollowTheVideoTimeInMilliseconds)
{
    const RangeCase& c = GetParam();
    const QList<FrameExporter::Frame> frames =
        FrameExportWorker::findFramesToExport(QStringLiteral("7-Flight"), c.start, c.end, c.interval, c.offset);
    QStringList names;
    for (const FrameExporter::Frame& frame : frames)
        names.append(frame.fileName);
    EXPECT_EQ(names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FrameExportRangeTest,
    ::testing::Values(
        RangeCase{"offset", seconds(10), seconds(12), seconds(1), seconds(2),
                  {"7-Flight-8000.jpg", "7-Flight-9000.jpg", "7-Flight-10000.jpg"}},
        // A tenth of a second added up: no frame lost at the end, no name a
        // millisecond short.
        RangeCase{"tenths", seconds(10), seconds(10.3), seconds(0.1), seconds(0),
                  {"7-Flight-10000.jpg", "7-Flight-10100.jpg", "7-Flight-10200.jpg", "7-Flight-10300.jpg"}},
        RangeCase{"truncated", seconds(1.0004), seconds(1.5), seconds(1), seconds(0.0009), {"7-Flight-999.jpg"}},
        RangeCase{"milliseconds", Time(1500, msec, true), Time(2500, msec, true), seconds(0.5), seconds(0.25),
                  {"7-Flight-1250.jpg", "7-Flight-1750.jpg", "7-Flight-2250.jpg"}},
        RangeCase{"backwards", seconds(5), seconds(4), seconds(1), seconds(0), {}},
        RangeCase{"zero interval", seconds(0), seconds(4), seconds(0), seconds(0), {}},
        RangeCase{"negative interval", seconds(4), seconds(0), seconds(-1), seconds(0), {}},
        RangeCase{"invalid interval", seconds(0), seconds(4), Time(), seconds(0), {}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(FrameExportRangeTest, TimesAreOnTheVideosClockAndInvalidWithoutAnOffset)
{
    const QList<FrameExporter::Frame> frames =
        FrameExportWorker::findFramesToExport("b", seconds(3), seconds(4), seconds(1), seconds(2.5));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_TRUE(frames[0].time.isValid());
    EXPECT_DOUBLE_EQ(frames[0].time.value(sec), 0.5);
    EXPECT_DOUBLE_EQ(frames[1].time.value(sec), 1.5);
    EXPECT_FALSE(frames[0].created);

    for (const FrameExporter::Frame& frame :
         FrameExportWorker::findFramesToExport("b", seconds(3), seconds(4), seconds(1), Time()))
        EXPECT_FALSE(frame.time.isValid());
    // A base name that is no file name gives frames without a name, which the
    // frame exporter refuses.
    for (const FrameExporter::Frame& frame :
         FrameExportWorker::findFramesToExport("3-../up", seconds(3), seconds(4), seconds(1), seconds(0)))
        EXPECT_TRUE(frame.fileName.isEmpty());
}

// A picture's file is its name with the extension of its format, inside the
// folder.
TEST(PoiExportTargetTest, NamesThatLeaveTheFolderAreRefused)
{
    QTemporaryDir root;
    const QDir folder(root.filePath("out"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    ASSERT_TRUE(writeFile(root.filePath("secret"), "mine"));
    ASSERT_TRUE(QFile::link(root.filePath("secret"), folder.filePath("outside_1.jpg")));
    ASSERT_TRUE(writeFile(folder.filePath("inside"), "x"));
    ASSERT_TRUE(QFile::link(folder.filePath("inside"), folder.filePath("inside_1.jpg")));
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), folder.filePath("dangling_1.jpg")));

    EXPECT_EQ(PoiExportWorker::targetPath(folder, "Crack_1"), folder.absoluteFilePath("Crack_1.jpg"));
    EXPECT_EQ(PoiExportWorker::targetPath(folder, "tank.jpg_2"), folder.absoluteFilePath("tank.jpg_2.jpg"));
    EXPECT_EQ(PoiExportWorker::targetPath(folder, "inside_1"), folder.absoluteFilePath("inside_1.jpg"));
    for (const char* name : {"../x", "", ".", "..", "a/b", "a\\b", "tab\there", "outside_1", "dangling_1"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PoiExportWorker::targetPath(folder, QString::fromUtf8(name)).isEmpty());
    }
}

// An aborted points-of-interest export leaves the folder as it was: no
// picture of its own, the picture of an earlier export of the same name
// untouched, the folder's other files too.
TEST(PoiExportAbortTest, RemovesThePicturesItWrote)
{
    QTemporaryDir root;
    const QDir folder(root.path());
    ASSERT_TRUE(writeFile(folder.filePath("keep.txt"), "mine"));
    ASSERT_TRUE(writeFile(folder.filePath("b_1.jpg"), "an earlier export"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const auto info = TaskInfoPtr::create();
    // Asked to stop once the second picture is saved.
    QObject::connect(info.data(), &TaskInfo::progressChanged, [&info](quint64 current, quint64) {
        if (current == 2)
            info->abort();
    });
    QList<PoiExportWorker::NamedPicture> pictures;
    for (const char* name : {"a_1", "b_1", "c_1"})
        pictures.append({QString::fromLatin1(name), QString::fromLatin1(name), ShownPicture(picture)});
    EXPECT_FALSE(PoiExportWorker::run(pictures, folder, info));
    EXPECT_EQ(info->result(), Tasks::NoResult);
    EXPECT_EQ(fileNames(folder), QStringList({"b_1.jpg", "keep.txt"}));
    EXPECT_EQ(readFile(folder.filePath("b_1.jpg")), "an earlier export");
}

// The clean-up removes the project file and template copies it is given and
// the frames the export made; whatever was in the folder before stays.
TEST(FrameExportAbortTest, RemovesOnlyWhatTheExportMade)
{
    QTemporaryDir root;
    const QDir folder(root.path());
    ASSERT_TRUE(writeFile(folder.filePath("keep.txt"), "mine"));
    ASSERT_TRUE(writeFile(folder.filePath("old.jpg"), "old"));
    ASSERT_TRUE(writeFile(folder.filePath(Pix4dProjectWriter::FastTemplateName + ".tmpl"), "my template"));
    ASSERT_FALSE(Pix4dProjectWriter::copyTemplates(folder)); // the fast one was there
    const QString robust = folder.absoluteFilePath(Pix4dProjectWriter::RobustTemplateName + ".tmpl");
    ASSERT_TRUE(QFile::exists(robust));
    const QString project = folder.filePath("7-Flight.p4d");
    ASSERT_TRUE(Pix4dProjectWriter::writeProject({"a.jpg"}, project, Pix4dProjectWriter::Fast));
    ASSERT_TRUE(writeFile(folder.filePath("new.jpg"), "new"));
    ASSERT_TRUE(writeFile(folder.filePath("old.jpg"), "replaced"));

    FrameExporter::Video group;
    group.frames = {FrameExporter::Frame{seconds(0), "new.jpg", true}, FrameExporter::Frame{seconds(1), "old.jpg", false}};
    EXPECT_FALSE(FrameExportWorker::abortExportFrames(folder, {group}, project, {robust}));
    EXPECT_EQ(fileNames(folder), QStringList({Pix4dProjectWriter::FastTemplateName + ".tmpl", "keep.txt", "old.jpg"}));

    // Without a project path, a project file is the user's.
    ASSERT_TRUE(writeFile(project, "user's project"));
    EXPECT_FALSE(FrameExportWorker::abortExportFrames(folder, {group}, QString()));
    EXPECT_TRUE(QFile::exists(project));
}

} // namespace
