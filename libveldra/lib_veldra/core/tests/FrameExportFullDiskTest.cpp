#include <core/FrameExportWorker_p.h>

#include <fulldisk/FullDisk.h>
#include <imaging/VideoInfoReader.h>
#include <videofixtures/VideoFixture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using korv::testing::FullDisk;
using korv::testing::VideoFixture;

namespace {

constexpr qint64 Page = 4096;

qint64 pagesOf(qint64 bytes)
{
    return (bytes + Page - 1) / Page;
}

class FrameExportFullDisk : public korv::testing::FullDiskTest
{
protected:
    void SetUp() override
    {
        FullDiskTest::SetUp();
        if (IsSkipped())
            return;
        m_video = m_videos.filePath(QStringLiteral("small.mp4"));
        QString error;
        ASSERT_TRUE(VideoFixture::makeCounterVideo(m_video, 4.0, 5, 320, 240, &error)) << qPrintable(error);
    }

    // The frames at 0, 1 and 2 s of the video, written into the folder.
    bool exportInto(const QDir& folder, const TaskInfoPtr& info, const IVeldra::Pix4dProjectOptions& options = {})
    {
        const QList<FrameExporter::Frame> frames = FrameExportWorker::findFramesToExport(
            QStringLiteral("3-Flight"), Time(0, sec, true), Time(2, sec, true), Time(1, sec, true), Time(0, sec, true));
        return FrameExportWorker::run(QStringLiteral("3-Flight"), frames, VideoInfoReader::read(QStringList{m_video}), folder,
                                      options, info);
    }

    QTemporaryDir m_videos;
    QString m_video;
};

} // namespace

// A disk with room for the first frame, not the second: the export fails
// with the system's reason and leaves the folder exactly as it was. The
// user's own file of the first frame's name, which the export would have
// replaced before the disk filled up, stays as it was, and so does the
// project of an earlier export.
TEST_F(FrameExportFullDisk, AnExportThatRunsOutOfRoomPartWayLeavesTheFolderAsItWas)
{
    // How large the frames are, from an export where there is room.
    const QDir measured(m_videos.filePath(QStringLiteral("measured")));
    ASSERT_TRUE(QDir().mkpath(measured.path()));
    ASSERT_TRUE(exportInto(measured, TaskInfoPtr::create()));
    const qint64 first = QFileInfo(measured.filePath(QStringLiteral("3-Flight-0.jpg"))).size();
    const qint64 second = QFileInfo(measured.filePath(QStringLiteral("3-Flight-1000.jpg"))).size();
    ASSERT_GT(pagesOf(second), 2) << "frames this small cannot show a disk filling up part-way";

    const QDir folder(disk().filePath(QStringLiteral("frames")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    for (const auto& [name, bytes] : {std::pair{"3-Flight-0.jpg", QByteArray("the user's own frame")},
                                      std::pair{"3-Flight.p4d", QByteArray("<an earlier project/>")}}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const auto before = FullDisk::filesBelow(folder.path());
    ASSERT_TRUE(disk().fill(Page * (pagesOf(first) + 1))) << qPrintable(disk().error());

    const auto info = TaskInfoPtr::create();
    EXPECT_FALSE(exportInto(folder, info, {true, false, false}));
    EXPECT_EQ(info->result(), Tasks::Failure);
    EXPECT_TRUE(info->message().startsWith(QStringLiteral("Failed to export frames: "))) << qPrintable(info->message());
    EXPECT_TRUE(info->message().endsWith(qt_error_string(ENOSPC))) << qPrintable(info->message());
    EXPECT_TRUE(FullDisk::filesBelow(folder.path()) == before);
    EXPECT_EQ(FullDisk::filesBelow(folder.path()).keys(), before.keys());
}
