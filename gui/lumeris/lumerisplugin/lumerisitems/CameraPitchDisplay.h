#pragma once

#include "lumerisitems/Display.h"

#include <QImage>
#include <QPen>

namespace korv {

/// The camera tilt instrument: a half dial on the left (ticks every 15° from
/// 6 o'clock through 9 to 12 o'clock), the camera icon at the right edge and,
/// while `valid`, a triangle pointing at the tilt: 0 left, +90 up, −90 down.
///
/// Every write of `pitchDeg` or `valid` emits `modified` and repaints, also
/// when the value does not change.
class CameraPitchDisplay : public Display
{
    Q_OBJECT
    Q_PROPERTY(double pitchDeg READ pitchDeg WRITE setPitchDeg NOTIFY modified)
    Q_PROPERTY(bool valid READ valid WRITE setValid NOTIFY modified)

public:
    explicit CameraPitchDisplay(QQuickItem* parent = nullptr);
    ~CameraPitchDisplay() override;

    double pitchDeg() const;
    void setPitchDeg(double pitchDeg);
    bool valid() const;
    void setValid(bool valid);

    void paint(QPainter* painter) override;
    void drawTicks(QPainter* painter) override;
    void drawArrow(QPainter* painter, double angle) override;

    /// Schedules a repaint of the whole item.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void modified();

private:
    double m_pitchDeg = 20;
    bool m_valid = true;
    QImage m_icon;
    QPen m_tickPen;
    QPen m_arcPen;
};

} // namespace korv
