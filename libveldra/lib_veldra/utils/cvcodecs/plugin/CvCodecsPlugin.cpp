// The plug-in behind cvcodecs: OpenCV's own image encoder and video capture.
#include <cvcodecs/CvCodecs_p.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <dlfcn.h>

namespace {

cv::VideoCapture* capture(void* handle)
{
    return static_cast<cv::VideoCapture*>(handle);
}

const cv::VideoCapture* capture(const void* handle)
{
    return static_cast<const cv::VideoCapture*>(handle);
}

const korv::cvcodecs::Api api = {
    korv::cvcodecs::ApiVersion,
    [](const std::string& path, int apiPreference) -> void* { return new cv::VideoCapture(path, apiPreference); },
    [](void* handle) { delete capture(handle); },
    [](const void* handle) { return capture(handle)->isOpened(); },
    [](const void* handle, int property) { return capture(handle)->get(property); },
    [](void* handle, int property, double value) { return capture(handle)->set(property, value); },
    [](void* handle) { return capture(handle)->grab(); },
    [](void* handle, cv::Mat& frame, int channel) { return capture(handle)->retrieve(frame, channel); },
    [](void* handle, cv::Mat& frame) { return capture(handle)->read(frame); },
    [](const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes,
       const std::vector<int>& parameters) { return cv::imencode(extension, image, bytes, parameters); },
};

} // namespace

extern "C" __attribute__((visibility("default"))) const korv::cvcodecs::Api* veldraCvCodecsApi()
{
    return &api;
}

// FFmpeg runs a codec in as many threads as OpenCV asks for, one per
// processor, and each thread holds pictures of its own: a 1080p video took
// 45 MB more in 8 threads than in 2, and decoded no faster than it plays.
// OpenCV's call that opens a codec reaches this definition first (the plug-in
// leads the lookup order of the libraries it brings in, which are opened for
// it alone), which lowers the count to `CodecThreads` and hands the call on to
// FFmpeg's own.
extern "C" __attribute__((visibility("default"))) int avcodec_open2(AVCodecContext* context, const AVCodec* codec,
                                                                    AVDictionary** options)
{
    using Open = int (*)(AVCodecContext*, const AVCodec*, AVDictionary**);
    static const auto ffmpegOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "avcodec_open2"));
    if (!ffmpegOpen)
        return AVERROR(ENOSYS);
    if (context && (context->thread_count <= 0 || context->thread_count > korv::cvcodecs::CodecThreads))
        context->thread_count = korv::cvcodecs::CodecThreads;
    return ffmpegOpen(context, codec, options);
}
