#pragma once

namespace korv::ValueChange {

/// Whether a new double differs from the held one, a NaN on either side
/// counting as different (so a setter given NaN always stores and emits).
inline bool differs(double held, double candidate) { return !(held == candidate); }

} // namespace korv::ValueChange
