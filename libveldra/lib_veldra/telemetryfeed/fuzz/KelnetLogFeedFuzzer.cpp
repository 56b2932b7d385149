// libFuzzer target: outside bytes as a recorded packet log, loaded by the
// packet-log feed into a robot through an endpoint of its own, as opening a
// flight does: chunks, the framer, the recorded definitions and every family
// the feed reads. Warnings about bad frames and messages are expected and
// dropped.

#include "FeedFuzzInput.h"

#include <connection/KelnetEndpoint.h>
#include <robot/Robot.h>
#include <telemetryfeed/KelnetLogFeed.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return feedfuzz::loadAsFile(data, size, [](const QString& path) {
        korv::Robot robot;
        korv::KelnetEndpoint endpoint;
        korv::KelnetLogFeed(&robot, &endpoint).load(path, korv::TaskInfoPtr::create());
    });
}
