// OpenCV's codecs reached through the plug-in: loaded on first use only,
// with OpenCV's own answers.
#include <cvcodecs/CvCodecs.h>
#include <cvcodecs/CvCodecs_p.h>

#include "CounterVideo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <veldratest/HangGuard.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

namespace {

using cvcodecstest::counterVideo;
using korv::CvVideoCapture;
namespace CvCodecs = korv::CvCodecs;

/// Whether a library whose file name holds `name` is mapped into this process.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Runs first (the tests of one binary run in order, each in its own process
// under CTest, and alone here too): nothing has asked for a codec yet.
TEST(CvCodecs, LoadsTheCodecsOnFirstUseOnly)
{
    EXPECT_FALSE(mapped("libopencv_imgcodecs"));
    EXPECT_FALSE(mapped("libopencv_videoio"));
    EXPECT_FALSE(CvCodecs::pluginLoaded());

    // A 3 x 2 picture of known colours, encoded as PNG and read back by Qt.
    cv::Mat image(2, 3, CV_8UC3);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(10 * x), uchar(100 + y), uchar(200 + x + y)); // B, G, R
    }
    std::vector<uchar> bytes;
    ASSERT_TRUE(CvCodecs::imencode(".png", image, bytes));
    EXPECT_TRUE(CvCodecs::pluginLoaded());
    EXPECT_TRUE(mapped("libopencv_imgcodecs"));
    const QImage decoded = QImage::fromData(bytes.data(), int(bytes.size()), "PNG");
    ASSERT_EQ(decoded.size(), QSize(3, 2));
    EXPECT_EQ(decoded.pixel(2, 1), qRgb(203, 101, 20));

    // OpenCV's refusals stay refusals (an unknown extension throws there).
    EXPECT_THROW(CvCodecs::imencode(".nosuchformat", image, bytes), cv::Exception);
}

TEST(CvVideoCapture, ReadsAVideoAsOpenCVDoes)
{
    QTemporaryDir dir;
    QString error;
    const QString video = counterVideo(dir, &error);
    ASSERT_FALSE(video.isEmpty()) << error.toStdString();

    CvVideoCapture capture(video.toStdString(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    EXPECT_DOUBLE_EQ(capture.get(cv::CAP_PROP_FPS), 10.0);
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), 10.0);
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_WIDTH), 320.0);
    cv::Mat frame;
    ASSERT_TRUE(capture.read(frame));
    EXPECT_EQ(frame.cols, 320);
    EXPECT_EQ(frame.rows, 240);
    ASSERT_TRUE(capture.set(cv::CAP_PROP_POS_FRAMES, 8));
    ASSERT_TRUE(capture.grab());
    ASSERT_TRUE(capture.retrieve(frame));
    EXPECT_FALSE(frame.empty());
    EXPECT_TRUE(capture.read(frame)) << "the last frame";
    EXPECT_FALSE(capture.read(frame)) << "past the end";

    // Opening again closes what was open; released, nothing reads.
    EXPECT_TRUE(capture.open(video.toStdString(), cv::CAP_ANY));
    capture.release();
    EXPECT_FALSE(capture.isOpened());
    EXPECT_FALSE(capture.grab());
    EXPECT_EQ(capture.get(cv::CAP_PROP_FPS), 0.0);
}

/// How many threads this process runs now.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// FFmpeg would decode in one thread per processor, each holding pictures of
// its own; an open video adds at most `CodecThreads`.
TEST(CvVideoCapture, AVideoDecodesInFewThreads)
{
    QTemporaryDir dir;
    QString error;
    const QString video = counterVideo(dir, &error);
    ASSERT_FALSE(video.isEmpty()) << error.toStdString();
    cv::Mat frame;
    const veldratest::LogCapture log;
    {
        // Whatever the codecs start once (their libraries' own threads).
        CvVideoCapture first(video.toStdString(), cv::CAP_FFMPEG);
        ASSERT_TRUE(first.read(frame));
    }
    const int before = threadCount();
    CvVideoCapture capture(video.toStdString(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.read(frame));
    EXPECT_LE(threadCount() - before, korv::cvcodecs::CodecThreads);
    EXPECT_TRUE(log.find(QtWarningMsg, QStringLiteral("Videos decode in as many threads")).isEmpty());
    ASSERT_TRUE(capture.set(cv::CAP_PROP_POS_FRAMES, 9));
    EXPECT_TRUE(capture.read(frame)) << "the last frame";
    EXPECT_FALSE(capture.read(frame)) << "past the end";
}

TEST(CvVideoCapture, AMissingOrBrokenFileDoesNotOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = QDir(dir.path()).filePath(QStringLiteral("broken.mp4"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video");
    file.close();
    for (const QString& path : {QDir(dir.path()).filePath(QStringLiteral("missing.mp4")), broken}) {
        CvVideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
        EXPECT_FALSE(capture.isOpened()) << path.toStdString();
        cv::Mat frame(2, 2, CV_8UC1);
        EXPECT_FALSE(capture.read(frame));
        EXPECT_TRUE(frame.empty());
    }
    CvVideoCapture never;
    EXPECT_FALSE(never.isOpened());
    EXPECT_EQ(never.get(cv::CAP_PROP_FRAME_COUNT), 0.0);
}

// What is not a regular file is refused without being opened: a named pipe
// (whose open waits for a writer that may never come, holding the video
// library's lock all the while), a device that never ends, links to them, a
// folder.
TEST(CvVideoCapture, WhatIsNotARegularFileIsRefusedWithoutBeingOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList refused = veldratest::makeRefusedFiles(QDir(dir.path()), QStringLiteral(".mp4"), true);
    ASSERT_FALSE(refused.isEmpty());
    const QString pipe = refused.first();

    veldratest::HangGuard guard({pipe});
    for (const QString& path : std::as_const(refused)) {
        for (const int api : {int(cv::CAP_FFMPEG), int(cv::CAP_ANY)}) {
            CvVideoCapture capture(path.toStdString(), api);
            EXPECT_FALSE(capture.isOpened()) << path.toStdString();
            EXPECT_FALSE(capture.grab());
        }
    }
    EXPECT_TRUE(guard.done()) << "a named pipe was opened: the open waited for a writer";
}

} // namespace
