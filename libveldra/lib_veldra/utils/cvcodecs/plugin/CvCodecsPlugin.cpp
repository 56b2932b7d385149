// The plug-in behind cvcodecs: OpenCV's own image encoder and video capture.
#include <cvcodecs/CvCodecs_p.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <dlfcn.h>

#include <string>

namespace {

cv::VideoCapture* capture(void* handle)
{
    return static_cast<cv::VideoCapture*>(handle);
}

const cv::VideoCapture* capture(const void* handle)
{
    return static_cast<const cv::VideoCapture*>(handle);
}

/// Whether the codecs OpenCV opens run in `CodecThreads`, and why not.
struct CodecThreadLimit
{
    bool applies = false;
    std::string note;
};

// FFmpeg runs a codec in as many threads as OpenCV asks for, one per
// processor, and each thread holds pictures of its own: a 1080p video took
// 45 MB more in 8 threads than in 2, and decoded no faster than it plays.
// OpenCV (4.6) has no setting of its own for it: its FFmpeg capture options
// (OPENCV_FFMPEG_CAPTURE_OPTIONS) go to the demuxer, not the codec. So
// OpenCV's call that opens a codec reaches this plug-in's `avcodec_open2`
// first (the plug-in leads the lookup order of the libraries it brings in,
// which are opened for it alone), which lowers the count and hands the call
// on to FFmpeg's own. It writes into FFmpeg's codec context, whose layout
// holds within one major version of libavcodec only: the count is left as
// FFmpeg sets it unless the libavcodec loaded is of the major version this
// plug-in was built against. And where a libavcodec was loaded into the
// process's global scope before the plug-in, OpenCV reaches that one's open
// directly, and this one is never called.
const CodecThreadLimit& codecThreadLimit()
{
    static const CodecThreadLimit limit = [] {
        CodecThreadLimit found;
        static const char inThisPlugin = 0;
        Dl_info own{};
        Dl_info reached{};
        // Looked up as OpenCV's libraries look it up: along the plug-in's scope.
        void* open = dlsym(RTLD_DEFAULT, "avcodec_open2");
        if (!dladdr(&inThisPlugin, &own) || !open || !dladdr(open, &reached)
            || reached.dli_fbase != own.dli_fbase) {
            found.note = std::string("the libavcodec loaded before the codecs plug-in (")
                + (reached.dli_fname ? reached.dli_fname : "unknown") + ") is called directly";
            return found;
        }
        using Version = unsigned (*)();
        const auto version = reinterpret_cast<Version>(dlsym(RTLD_NEXT, "avcodec_version"));
        if (!version || !dlsym(RTLD_NEXT, "avcodec_open2")) {
            found.note = "no libavcodec is loaded with OpenCV";
            return found;
        }
        const unsigned major = version() >> 16;
        if (major != LIBAVCODEC_VERSION_MAJOR) {
            found.note = "libavcodec " + std::to_string(major) + " is loaded, the codecs plug-in was built against "
                + std::to_string(LIBAVCODEC_VERSION_MAJOR);
            return found;
        }
        found.applies = true;
        return found;
    }();
    return limit;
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
    []() -> const char* {
        const CodecThreadLimit& limit = codecThreadLimit();
        return limit.applies ? nullptr : limit.note.c_str();
    },
};

} // namespace

extern "C" __attribute__((visibility("default"))) const korv::cvcodecs::Api* veldraCvCodecsApi()
{
    return &api;
}

// See `codecThreadLimit`.
extern "C" __attribute__((visibility("default"))) int avcodec_open2(AVCodecContext* context, const AVCodec* codec,
                                                                    AVDictionary** options)
{
    using Open = int (*)(AVCodecContext*, const AVCodec*, AVDictionary**);
    static const auto ffmpegOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "avcodec_open2"));
    if (!ffmpegOpen)
        return AVERROR(ENOSYS);
    if (context && codecThreadLimit().applies
        && (context->thread_count <= 0 || context->thread_count > korv::cvcodecs::CodecThreads))
        context->thread_count = korv::cvcodecs::CodecThreads;
    return ffmpegOpen(context, codec, options);
}
