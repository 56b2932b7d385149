#pragma once
// The calls the plug-in gives the library: plain functions over opaque
// handles, so the library never names a symbol of imgcodecs or videoio.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace korv::cvcodecs {

/// How many threads a codec that the plug-in's OpenCV opens runs at most
/// (OpenCV asks FFmpeg for one per processor, and offers no setting), where
/// the plug-in can set it (`codecThreadsNote`).
constexpr int CodecThreads = 2;

/// Raised with every change of the table below.
constexpr int ApiVersion = 2;

struct Api
{
    int version;
    void* (*openCapture)(const std::string& path, int api);
    void (*closeCapture)(void* capture);
    bool (*isOpened)(const void* capture);
    double (*get)(const void* capture, int property);
    bool (*set)(void* capture, int property, double value);
    bool (*grab)(void* capture);
    bool (*retrieve)(void* capture, cv::Mat& frame, int channel);
    bool (*read)(void* capture, cv::Mat& frame);
    bool (*imencode)(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes,
                     const std::vector<int>& parameters);
    /// Null when codecs run in at most `CodecThreads`; else why they keep
    /// FFmpeg's own count (the libavcodec loaded is not the one the plug-in
    /// was built against, or OpenCV calls it directly).
    const char* (*codecThreadsNote)();
};

} // namespace korv::cvcodecs

/// The plug-in's one entry point.
extern "C" const korv::cvcodecs::Api* veldraCvCodecsApi();
