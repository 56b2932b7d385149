#pragma once

#include "lumerisitems/Display.h"

#include <QPen>

namespace korv {

/// The heading instrument: eight ticks round the dial and, while `valid`,
/// the arrow turned clockwise by `headingDeg` (0 up, 90 right).
///
/// Every write of `headingDeg` or `valid` emits `modified` and repaints, also
/// when the value does not change.
class CompassDisplay : public Display
{
    Q_OBJECT
    Q_PROPERTY(double headingDeg READ headingDeg WRITE setHeadingDeg NOTIFY modified)
    Q_PROPERTY(bool valid READ valid WRITE setValid NOTIFY modified)

public:
    explicit CompassDisplay(QQuickItem* parent = nullptr);
    ~CompassDisplay() override;

    double headingDeg() const;
    void setHeadingDeg(double headingDeg);
    bool valid() const;
    void setValid(bool valid);

    void paint(QPainter* painter) override;
    void drawTicks(QPainter* painter) override;

Q_SIGNALS:
    void modified();

private:
    double m_headingDeg = 0;
    bool m_valid = true;
    QPen m_tickPen;
};

} // namespace korv
