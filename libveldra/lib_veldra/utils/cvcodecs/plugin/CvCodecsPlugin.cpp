// The plug-in behind cvcodecs: OpenCV's own image encoder and video capture.
#include <cvcodecs/CvCodecs_p.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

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
