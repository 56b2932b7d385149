#pragma once

// Internal to the library: quaternion arithmetic for the readers.
//
// QQuaternion's own product and rotatedVector use a shortened product whose
// rounding moves positions by an ulp even under the identity; these forms are
// exact when a rotation is the identity, so a file read without rotation gives
// back its own values.

#include <QQuaternion>
#include <QVector3D>

namespace korv {
namespace quaternion {

/// The Hamilton product a·b.
inline QQuaternion multiply(const QQuaternion& a, const QQuaternion& b)
{
    const float aw = a.scalar(), ax = a.x(), ay = a.y(), az = a.z();
    const float bw = b.scalar(), bx = b.x(), by = b.y(), bz = b.z();
    return QQuaternion(aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
                       aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw);
}

/// The vector part of q·(0, v)·q*, the same as QQuaternion::rotatedVector:
/// (w² − u·u) v + 2 (u·v) u + 2 w (u × v), u being the vector part of q.
inline QVector3D rotate(const QQuaternion& q, const QVector3D& v)
{
    const QVector3D u = q.vector();
    const float w = q.scalar();
    return (w * w - QVector3D::dotProduct(u, u)) * v + (2.0f * QVector3D::dotProduct(u, v)) * u
        + (2.0f * w) * QVector3D::crossProduct(u, v);
}

} // namespace quaternion
} // namespace korv
