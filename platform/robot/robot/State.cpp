#include "State.h"

namespace korv {

Position References::relativeToMapReference(const Position& pose) const
{
    // The last reference at or before the pose's time; `valueAt` alone would
    // answer the one before the last on the last reference's own stamp.
    const Time& t = pose.timeStamp();
    const Position reference = !m_positionRef.isEmpty() && t >= m_positionRef.last().timeStamp()
        ? m_positionRef.last()
        : m_positionRef.valueAt(t, TimeData<Position>::Lower);
    const QQuaternion inverse =
        reference.orientation().isNull() ? QQuaternion() : reference.orientation().normalized().conjugated();
    return Position(pose.timeStamp(), inverse.rotatedVector(pose.position() - reference.position()),
                    inverse * pose.orientation());
}

} // namespace korv
