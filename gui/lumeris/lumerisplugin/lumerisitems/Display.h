#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QQuickPaintedItem>

class QPainter;

namespace korv {

/// Base of the round instruments of the video overlay: an 80 × 80 item
/// (centre (40, 40)) on a translucent grey disc, with an arrow in `color`.
///
/// `setColor` with a different colour stores it, gives it to the arrow and
/// emits `colorChanged`, which repaints the item. Until a colour is set the
/// arrow brush holds an invalid colour.
class Display : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit Display(QQuickItem* parent = nullptr);
    ~Display() override;

    QColor color() const;
    void setColor(const QColor& color);

    void paint(QPainter* painter) override = 0;
    virtual void drawTicks(QPainter* painter) = 0;
    /// The default arrow: an arrowhead with a notched tail, pointing up at 0
    /// and turning clockwise with `angle` (degrees).
    virtual void drawArrow(QPainter* painter, double angle);

Q_SIGNALS:
    void colorChanged();

public Q_SLOTS:
    /// Schedules a repaint of the whole item.
    void repaint();

protected:
    /// The translucent background disc.
    void drawBackground(QPainter* painter) const;
    /// The white pen of ticks and arcs (solid, square caps, bevel joins).
    static QPen instrumentPen(qreal width);

    QBrush m_backgroundBrush;
    QBrush m_arrowBrush;

private:
    QColor m_color;
};

} // namespace korv
