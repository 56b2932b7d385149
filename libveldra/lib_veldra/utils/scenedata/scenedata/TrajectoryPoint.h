#pragma once

#include <scenedata/Point.h>
#include <scenedata/TimeStamped.h>

#include <QQuaternion>

namespace korv {

/// One sample of a trajectory: time, position, orientation and the index the
/// trajectory file gives it (`InvalidIndex` when it gives none).
class TrajectoryPoint : public Point, public TimeStamped
{
public:
    static constexpr float InvalidIndex = -1.0f;

    TrajectoryPoint() = default;
    TrajectoryPoint(const Time& time, const QVector3D& v, const QQuaternion& q, float index)
        : Point(v), TimeStamped(time), m_q(q), m_index(index)
    {
    }

    const QQuaternion& q() const { return m_q; }
    float index() const { return m_index; }

private:
    QQuaternion m_q;
    float m_index = InvalidIndex;
};

} // namespace korv
