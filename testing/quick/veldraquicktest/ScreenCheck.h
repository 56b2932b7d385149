#pragma once

// Checks a screen as it is drawn, not as its properties say.
//
// ScreenCheck(root).run() walks the visible items under `root` (and the
// pop-ups open over it) and returns one line per fault found, empty when the
// screen is sound:
// - every drawn text (Text, Label, text fields), tinted icon
//   (ColorizedIcon) and Quick Controls icon (a button's `icon`) is compared
//   with what lies behind it: its colour times the opacities of the item and
//   its ancestors (an untinted Quick Controls icon: the colour its body is
//   drawn in), laid over the background read from a second grab of the
//   window in which the checked items are at opacity 0 (so no layout moves).
//   Enabled text needs 4.5:1, icons 3:1, disabled text and icons 3:1;
//   colours a screen fixes on purpose (allowedColours) are not judged;
// - the indicator of a ticked (or partly ticked) check box is judged as an
//   icon, in the colour its tick and frame are drawn in: ticked, it shows;
// - a disabled text or icon inside one of the controls that dim their
//   content when disabled shows exactly that control's single opacity;
// - a Chapter whose title is set shows its header;
// - a drawn text whose painted rectangle meets another drawn text, or an
//   enabled control, outside its own ancestry;
// - all of it again while each hoverable item is hovered (texts over it
//   only), and in the other palette;
// - a finding is kept only where its items show: an item that lies wholly
//   under an opaque one drawn over it (a drawer opened over a player's
//   buttons) changes no pixel when it alone is hidden (a text or icon: drawn
//   in another colour), and is not judged;
// - a control whose palette keeps its window colour when the application's
//   palette changes (it draws with the style's own palette, not ours),
//   unless that colour is one fixed on purpose (allowedColours).
// The palette, the pointer and the items' opacities are restored afterwards.
// The events the check runs may delete the item checked (or its window): the
// check then ends early and says so among its findings.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace veldra {

class ScreenCheck
{
public:
    explicit ScreenCheck(QQuickItem* root);

    /// Both palettes, with and without hover.
    QStringList run();

    /// The WCAG contrast ratio of two opaque colours.
    static double contrast(const QColor& a, const QColor& b);

    /// Colours drawn on purpose whatever lies behind them.
    static const QList<QColor>& allowedColours();

private:
    struct Mark
    {
        QPointer<QQuickItem> item;
        QRectF painted; // in window pixels, clipped
        bool icon = false;
        // Judged in the colour it is drawn in, not in its `color`.
        bool drawnColour = false;
        QString label;
    };

    QStringList checkState(const QString& state);
    QStringList checkMarks(const QList<Mark>& marks, const QImage& shown, const QImage& behind,
                           const QString& state, const QRectF& within, QImage* current) const;
    bool shows(QQuickItem* item, QImage* current, bool recolour) const;
    QStringList checkHeadings() const;
    QHash<QQuickItem*, QColor> controlWindowColours() const;
    QStringList checkOverlaps(const QList<Mark>& marks, const QImage& shown, const QImage& behind) const;
    QList<Mark> collectMarks() const;
    QList<QQuickItem*> walk() const;
    QImage grabWithout(const QList<Mark>& marks) const;
    QImage grab() const;

    QPointer<QQuickItem> m_root;
    QPointer<QQuickWindow> m_window;
};

} // namespace veldra
