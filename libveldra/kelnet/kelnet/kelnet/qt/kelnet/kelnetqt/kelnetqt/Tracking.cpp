/*
 * Stores both policy values as given, even a negative validity.
 */
#include <kelnetqt/Tracking.h>

namespace kelnetqt {

Tracking::Tracking(int validityTimeMs, bool ackRequired)
    : m_ackRequired(ackRequired)
    , m_validityTimeMs(validityTimeMs)
{
}

} // namespace kelnetqt
