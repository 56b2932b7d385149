#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace korv {

/// Paints a speech bubble in `color`: a rectangle rounded by 10 over the
/// item's height less 20, and a 20-pixel pointer from the middle of its lower
/// edge down to the item's bottom.
class HelpBackground : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit HelpBackground(QQuickItem* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    QColor m_color;
};

} // namespace korv
