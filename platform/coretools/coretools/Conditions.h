#pragma once

#include <coretools/coretools_export.h>

#include <functional>

namespace korv {

/// Waiting for a state that something else brings about.
class CORETOOLS_EXPORT Conditions
{
public:
    Conditions() = delete;

    /// Evaluates `condition` at once, then every `intervalMs` milliseconds
    /// until it answers true or `timeoutMs` milliseconds have passed since the
    /// call; answers whether it became true. The condition is evaluated once
    /// more when the time-out is reached, so a time-out of 0 is a single
    /// check. Blocks the calling thread (on any thread) and handles no events
    /// meanwhile; an interval below 1 ms counts as 1 ms.
    static bool waitFor(const std::function<bool()>& condition, int intervalMs, int timeoutMs);
};

} // namespace korv
