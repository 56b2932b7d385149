#pragma once

#include <units/Time.h>

#include <QColor>
#include <QVector3D>

namespace korv {

/// A position in metres.
class Point
{
public:
    Point() = default;
    explicit Point(const QVector3D& v) : m_v(v) {}

    const QVector3D& v() const { return m_v; }

private:
    QVector3D m_v;
};

/// A position with the colour in which it is drawn (red by default).
class ColoredPoint : public Point
{
public:
    ColoredPoint() = default;
    ColoredPoint(const QVector3D& v, const QColor& color) : Point(v), m_color(color) {}

    const QColor& color() const { return m_color; }

private:
    QColor m_color = QColor(Qt::red);
};

/// One point of a point cloud: a coloured position with the intensity its
/// file gives it and the time at which it was recorded (a valid 0 s by
/// default).
class ColoredDataPoint : public ColoredPoint
{
public:
    ColoredDataPoint() = default;
    ColoredDataPoint(const QVector3D& v, const QColor& color, float intensity, const Time& timeRecorded)
        : ColoredPoint(v, color), m_intensity(intensity), m_timeRecorded(timeRecorded)
    {
    }

    float intensity() const { return m_intensity; }
    const Time& timeRecorded() const { return m_timeRecorded; }

private:
    float m_intensity = 0.0f;
    Time m_timeRecorded = Time(0.0, sec, true);
};

} // namespace korv
