#pragma once

#include "videodeckmodel/Logging_p.h"

#include <cmath>

namespace korv {

/// Stores a finite value that differs from the held one; answers whether it
/// did. Values that are not finite are refused with a warning.
inline bool storeFinite(double& held, double value, const char* what)
{
    if (!std::isfinite(value)) {
        qCWarning(videoDeckModelLog) << "Refused the" << what << value;
        return false;
    }
    if (held == value)
        return false;
    held = value;
    return true;
}

/// Stores a value that differs from the held one; answers whether it did.
template <typename T>
bool store(T& held, T value)
{
    if (held == value)
        return false;
    held = value;
    return true;
}

} // namespace korv
