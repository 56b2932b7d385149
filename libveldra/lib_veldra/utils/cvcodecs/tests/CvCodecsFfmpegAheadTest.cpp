// The codecs plug-in where the program itself loaded libavcodec before it:
// OpenCV then calls FFmpeg's own open, which the plug-in never sees, so
// videos decode in as many threads as FFmpeg chooses, and the library says
// so instead of counting on a limit that does not hold.
#include <cvcodecs/CvCodecs.h>

#include "CounterVideo.h"

#include <gtest/gtest.h>

#include <veldratest/LogCapture.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

TEST(CvCodecsBehindAGlobalLibavcodec, SayThatTheThreadCountIsFfmpegs)
{
    // This program links libavcodec: it is in the global scope.
    ASSERT_EQ(avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));
    QTemporaryDir dir;
    QString error;
    const QString video = cvcodecstest::counterVideo(dir, &error);
    ASSERT_FALSE(video.isEmpty()) << error.toStdString();

    const veldratest::LogCapture log;
    korv::CvVideoCapture capture(video.toStdString(), cv::CAP_FFMPEG);
    cv::Mat frame;
    ASSERT_TRUE(capture.read(frame));
    const auto said = log.find(QtWarningMsg, QStringLiteral("Videos decode in as many threads as FFmpeg chooses: "
                                                            "the libavcodec loaded before the codecs plug-in ("));
    ASSERT_EQ(said.size(), 1) << qPrintable(log.texts().join('\n'));
    EXPECT_TRUE(said.first().text.contains(QStringLiteral("libavcodec.so"))) << qPrintable(said.first().text);
}

} // namespace
