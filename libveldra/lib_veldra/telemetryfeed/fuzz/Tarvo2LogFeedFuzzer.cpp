// libFuzzer target: outside bytes as a model-2 flight log and as its thermal
// log, loaded by the model-2 feed into a robot as opening a flight does: the
// log decoder, the definition's start time and every series the feed reads.
// Warnings about unreadable logs are expected and dropped.

#include "FeedFuzzInput.h"

#include <robot/Robot.h>
#include <telemetryfeed/Tarvo2LogFeed.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return feedfuzz::loadAsFile(data, size, [](const QString& path) {
        korv::Robot robot;
        korv::Tarvo2LogFeed(&robot).load(path, path, korv::TaskInfoPtr::create());
    });
}
