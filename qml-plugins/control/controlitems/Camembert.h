#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace korv {

/// A pie gauge: a 2-pixel circle in `color` inscribed in a square centred in
/// the item (2 pixels inside its smaller side), and a slice from 12 o'clock
/// spanning `value` percent of a turn clockwise (counter-clockwise for a
/// negative value); a value above 100 draws no slice. The value starts at 0.
class Camembert : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueModified)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorModified)

public:
    explicit Camembert(QQuickItem* parent = nullptr);

    double value() const;
    void setValue(double value);
    QColor color() const;
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

public slots:
    void refresh();

signals:
    void valueModified();
    void colorModified();

private:
    QColor m_color;
    double m_value = 0.0;
};

} // namespace korv
