#pragma once

#include <QString>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// The delivery policy of an outgoing packet, kept in memory with its header:
// whether the peer must acknowledge it and how long it stays worth sending.
class KELNETQT_EXPORT Tracking
{
public:
    // A validity of 0 (or less) means the packet never expires.
    static constexpr int ValidForever = 0;

    Tracking(int validityTimeMs = ValidForever, bool ackRequired = false);

    bool isAckRequired() const { return m_ackRequired; }
    void setAckRequired(bool required) { m_ackRequired = required; }

    int validityTimeMs() const { return m_validityTimeMs; }
    void setValidityTimeMs(int validityTimeMs) { m_validityTimeMs = validityTimeMs; }
    bool isValidForever() const { return m_validityTimeMs <= ValidForever; }
    void setValidForever() { m_validityTimeMs = ValidForever; }

    bool operator==(const Tracking& other) const
    {
        return m_ackRequired == other.m_ackRequired && m_validityTimeMs == other.m_validityTimeMs;
    }
    bool operator!=(const Tracking& other) const { return !(*this == other); }

    QString toString() const { return QString(); }

private:
    bool m_ackRequired = false;
    int m_validityTimeMs = ValidForever;
};

} // namespace kelnetqt
