#pragma once

#include <core/core_export.h>

namespace korv {

class IVeldra;

/// The process-wide central object, published once by the program and read
/// by the QML singletons. `get` answers null when none was set or the one
/// set has been destroyed since. Main thread only.
class CORE_EXPORT VeldraProvider
{
public:
    VeldraProvider() = delete;

    /// Replaces the published object; null clears it.
    static void set(IVeldra* veldra);
    static IVeldra* get();
};

} // namespace korv
