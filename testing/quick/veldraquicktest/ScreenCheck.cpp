#include "ScreenCheck.h"

#include <colorsmodel/PalettesManager.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtGui/private/qguiapplication_p.h>
#include <QtTest/QTest>

#include <cmath>

namespace veldra {

namespace {

constexpr double textContrast = 4.5;
constexpr double iconContrast = 3.0;
// A disabled control's text or icon still reads.
constexpr double disabledContrast = 3.0;
// How far a channel must move between the two grabs for a pixel to count as
// drawn by the checked items (grabs of the same scene are identical).
constexpr int drawnThreshold = 3;

// The single opacity each control gives its content while disabled (a
// button dims its label only, not the background the label lies on).
struct DisabledOpacity
{
    const char* control;
    double opacity;
};
constexpr DisabledOpacity disabledOpacities[] = {
    {"SafeButton", 0.3}, {"Button", 0.6},           {"CheckBox", 0.3},          {"Switch", 0.3},
    {"ContextItem", 0.3}, {"HorizontalTabButton", 0.5}, {"NavigationButton", 0.32},
};

// The names of an object's QML document types, most derived first.
QStringList typeNames(const QObject* object)
{
    QStringList names;
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        int end = name.indexOf(QLatin1String("_QMLTYPE_"));
        if (end < 0)
            end = name.indexOf(QLatin1String("_QML_"));
        if (end > 0)
            names.append(name.left(end));
    }
    return names;
}

bool isType(const QObject* object, const QString& name)
{
    return typeNames(object).contains(name);
}

bool isAncestor(const QQuickItem* ancestor, const QQuickItem* item)
{
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (it == ancestor)
            return true;
    }
    return false;
}

// The product of the item's opacity and its ancestors', up to `stop`
// (included) or the window.
double opacityUpTo(const QQuickItem* item, const QQuickItem* stop = nullptr)
{
    double opacity = 1;
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        opacity *= it->opacity();
        if (it == stop)
            break;
    }
    return opacity;
}

bool inOverlay(const QQuickItem* item)
{
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (it->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

QRectF visibleRect(const QQuickItem* item, QRectF local)
{
    QRectF rect = item->mapRectToScene(local);
    // An item that clips cuts its own painting too (a text field scrolls a
    // long text inside itself).
    for (const QQuickItem* it = item; it; it = it->parentItem()) {
        if (it->clip())
            rect &= it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    if (item->window())
        rect &= QRectF(0, 0, item->window()->width(), item->window()->height());
    return rect;
}

// The rectangle a text item paints its text in, in its own coordinates.
QRectF paintedRect(const QQuickItem* item)
{
    const double width = item->property("contentWidth").toDouble();
    const double height = item->property("contentHeight").toDouble();
    const double left = item->property("leftPadding").toDouble();
    const double right = item->property("rightPadding").toDouble();
    const double top = item->property("topPadding").toDouble();
    const double bottom = item->property("bottomPadding").toDouble();
    const int horizontal = item->property("effectiveHorizontalAlignment").isValid()
                               ? item->property("effectiveHorizontalAlignment").toInt()
                               : item->property("horizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    double x = left;
    if (horizontal & Qt::AlignRight)
        x = item->width() - right - width;
    else if (horizontal & Qt::AlignHCenter)
        x = left + (item->width() - left - right - width) / 2;
    double y = top;
    if (vertical & Qt::AlignBottom)
        y = item->height() - bottom - height;
    else if (vertical & Qt::AlignVCenter)
        y = top + (item->height() - top - bottom - height) / 2;
    return QRectF(x, y, width, height);
}

double luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor over(const QColor& top, double alpha, const QColor& bottom)
{
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > drawnThreshold || std::abs(qGreen(a) - qGreen(b)) > drawnThreshold
           || std::abs(qBlue(a) - qBlue(b)) > drawnThreshold;
}

// The mean colour of `behind` where `shown` differs from it inside `rect`;
// `drawn` tells whether any pixel differs (else the mean of the whole rect).
QColor backgroundOf(const QImage& shown, const QImage& behind, const QRect& rect, bool* drawn)
{
    double sum[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int count[2] = {0, 0};
    const QRect area = rect & behind.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb b = behind.pixel(x, y);
            const int kind = differs(shown.pixel(x, y), b) ? 0 : 1;
            sum[kind][0] += qRed(b);
            sum[kind][1] += qGreen(b);
            sum[kind][2] += qBlue(b);
            ++count[kind];
        }
    }
    *drawn = count[0] > 0;
    const int kind = *drawn ? 0 : 1;
    if (count[kind] == 0)
        return QColor();
    return QColor(int(sum[kind][0] / count[kind]), int(sum[kind][1] / count[kind]), int(sum[kind][2] / count[kind]));
}

// The colour `shown` draws where it differs most from `behind` inside
// `rect`: the mean of the pixels at least half as far from what lies behind
// as the farthest one (the body of an icon drawn in its own colours, without
// its smoothed rim); invalid when nothing differs.
QColor drawnColourOf(const QImage& shown, const QImage& behind, const QRect& rect)
{
    const QRect area = rect & behind.rect() & shown.rect();
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    int farthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            farthest = std::max(farthest, distance(shown.pixel(x, y), behind.pixel(x, y)));
    }
    if (farthest <= drawnThreshold)
        return QColor();
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (2 * distance(pixel, behind.pixel(x, y)) < farthest)
                continue;
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
            ++count;
        }
    }
    return QColor(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
}

// A Quick Controls icon (a button's `icon`): a glyph like a tinted icon,
// judged in its tint or, without one, in the colours it is drawn in.
bool isControlIcon(const QQuickItem* item)
{
    return item->inherits("QQuickIconImage") && !item->property("source").toUrl().isEmpty();
}

// The check box whose indicator `item` is, while it shows a tick.
const QQuickItem* tickedBoxOf(const QQuickItem* item)
{
    const QQuickItem* box = item->parentItem();
    if (!box || !box->inherits("QQuickCheckBox") || box->property("indicator").value<QQuickItem*>() != item)
        return nullptr;
    return box->property("checkState").toInt() != Qt::Unchecked ? box : nullptr;
}

QString describe(const QQuickItem* item)
{
    QString text = item->property("text").toString().simplified();
    if (text.size() > 40)
        text = text.left(37) + QStringLiteral("...");
    QString type = typeNames(item).value(0, QString::fromLatin1(item->metaObject()->className()));
    if (type.startsWith(QLatin1String("QQuick")))
        type = type.mid(6);
    QString what = text.isEmpty() ? type : QStringLiteral("%1 \"%2\"").arg(type, text);
    if (!item->objectName().isEmpty())
        what += QStringLiteral(" (%1)").arg(item->objectName());
    if (text.isEmpty()) {
        const QString source = item->property("source").toString();
        if (!source.isEmpty())
            what += QStringLiteral(" %1").arg(source.section(QLatin1Char('/'), -1));
    }
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return what + QStringLiteral(" at %1,%2").arg(qRound(at.x())).arg(qRound(at.y()));
}

bool isControl(const QQuickItem* item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
           || item->inherits("QQuickComboBox") || item->inherits("QQuickSlider")
           || item->inherits("QQuickRangeSlider") || item->inherits("QQuickSpinBox");
}

// The largest ancestor a control fills: what the user sees as the control.
const QQuickItem* controlExtent(const QQuickItem* control)
{
    const QQuickItem* extent = control;
    const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    for (const QQuickItem* it = control->parentItem(); it; it = it->parentItem()) {
        const QRectF own = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        if (std::abs(own.left() - rect.left()) > 0.5 || std::abs(own.top() - rect.top()) > 0.5
            || std::abs(own.width() - rect.width()) > 0.5 || std::abs(own.height() - rect.height()) > 0.5)
            break;
        extent = it;
    }
    return extent;
}

// The item drawn on top at a point of the window (the last visible child
// holding it, all the way down).
const QQuickItem* topmostAt(const QQuickItem* item, const QPointF& scenePoint)
{
    const QList<QQuickItem*> children = item->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        const QPointF local = child->mapFromScene(scenePoint);
        if (child->clip() && !child->contains(local))
            continue;
        if (const QQuickItem* found = topmostAt(child, scenePoint))
            return found;
        if (QRectF(0, 0, child->width(), child->height()).contains(local))
            return child;
    }
    return nullptr;
}

bool hoverable(const QQuickItem* item)
{
    if (item->acceptHoverEvents())
        return true;
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickHoverHandler"))
            return true;
    }
    return false;
}

bool isAllowed(const QColor& colour)
{
    const QList<QColor>& allowed = ScreenCheck::allowedColours();
    return std::any_of(allowed.begin(), allowed.end(), [&](const QColor& c) {
        return std::abs(c.red() - colour.red()) <= 2 && std::abs(c.green() - colour.green()) <= 2
               && std::abs(c.blue() - colour.blue()) <= 2;
    });
}

// The test window is cleared in the palette's window colour, as the
// program's window is, so an item without a background of its own is shown
// on what the program would show behind it.
void paintWindow(QQuickWindow* window)
{
    window->setColor(QGuiApplication::palette().color(QPalette::Window));
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

ScreenCheck::ScreenCheck(QQuickItem* root)
    : m_root(root)
    , m_window(root ? root->window() : nullptr)
{
}

double ScreenCheck::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const QList<QColor>& ScreenCheck::allowedColours()
{
    // The radiation range's lines, the import statuses, the flight preview's
    // mark and the notification levels' colours: drawn as they are, in both
    // palettes, as text or as the background of a text.
    static const QList<QColor> colours = {
        QColor(0xFF, 0xB2, 0x04), QColor(0xFF, 0x46, 0x31), QColor(0x26, 0xCD, 0x21), QColor(0x00, 0x94, 0xFF),
        QColor(0xF7, 0xAF, 0x00), QColor(0xFF, 0xFA, 0x7C), QColor(0xF4, 0x92, 0x00), QColor(0xF2, 0x08, 0x00),
    };
    return colours;
}

QStringList ScreenCheck::run()
{
    if (!m_root || !m_window)
        return {QStringLiteral("the item is not shown in a window")};
    auto* palettes = korv::PalettesManager::get();
    const bool dark = palettes->isDark();
    // The events the check runs (a palette switched, the pointer moved) may
    // delete the item checked, or its window: the check then ends, says so,
    // and gives the palette back.
    const auto gone = [this] { return !m_root || !m_window; };
    const auto end = [&](QStringList findings) {
        if (palettes->isDark() != dark) {
            palettes->setDark(dark);
            if (m_window)
                paintWindow(m_window);
            settle();
        }
        if (gone())
            findings << QStringLiteral("the item checked was deleted during the check");
        findings.removeDuplicates();
        return findings;
    };
    paintWindow(m_window);
    QStringList findings = checkState(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    if (gone())
        return end(findings);
    const QHash<QQuickItem*, QColor> before = controlWindowColours();
    palettes->setDark(!dark);
    paintWindow(m_window);
    settle();
    if (gone())
        return end(findings);
    findings += checkState(dark ? QStringLiteral("light") : QStringLiteral("dark"));
    if (gone())
        return end(findings);
    // Named before the events of the switch back run: they may delete items.
    const QHash<QQuickItem*, QColor> after = controlWindowColours();
    for (auto it = after.begin(); it != after.end(); ++it) {
        // A colour fixed on purpose (a notification level's) is no style's.
        if (before.value(it.key()) == it.value() && !isAllowed(it.value()))
            findings << QStringLiteral("%1 keeps the window colour %2 in both palettes")
                            .arg(describe(it.key()), it.value().name());
    }
    return end(findings);
}

QList<QQuickItem*> ScreenCheck::walk() const
{
    QList<QQuickItem*> items;
    if (!m_root || !m_window)
        return items;
    QList<QQuickItem*> pending = {m_root};
    if (!inOverlay(m_root)) {
        const QRectF area = m_root->mapRectToScene(QRectF(0, 0, m_root->width(), m_root->height()));
        for (QQuickItem* child : m_window->contentItem()->childItems()) {
            if (!child->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem* popup : child->childItems()) {
                if (popup->isVisible()
                    && popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height())).intersects(area))
                    pending.append(popup);
            }
        }
    }
    // A root that holds the overlay (the window's content item) reaches its
    // pop-ups twice: each item is listed once.
    QSet<QQuickItem*> listed;
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible() || item->opacity() <= 0 || listed.contains(item))
            continue;
        listed.insert(item);
        items.append(item);
        pending += item->childItems();
    }
    return items;
}

QList<ScreenCheck::Mark> ScreenCheck::collectMarks() const
{
    QList<Mark> marks;
    for (QQuickItem* item : walk()) {
        Mark mark;
        mark.item = item;
        if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
            if (item->property("text").toString().trimmed().isEmpty())
                continue;
            mark.painted = visibleRect(item, paintedRect(item));
        } else if ((isType(item, QStringLiteral("ColorizedIcon")) && item->property("colorize").toBool())
                   || isControlIcon(item)) {
            mark.icon = true;
            mark.drawnColour = isControlIcon(item) && item->property("color").value<QColor>().alpha() == 0;
            mark.painted = visibleRect(item, QRectF(0, 0, item->width(), item->height()));
        } else if (const QQuickItem* box = tickedBoxOf(item)) {
            mark.icon = true;
            mark.drawnColour = true;
            mark.painted = visibleRect(item, QRectF(0, 0, item->width(), item->height()));
            mark.label = QStringLiteral("the tick of %1").arg(describe(box));
        } else {
            continue;
        }
        if (mark.painted.width() < 1 || mark.painted.height() < 1 || opacityUpTo(item) <= 0)
            continue;
        if (mark.label.isEmpty())
            mark.label = describe(item);
        marks.append(mark);
    }
    return marks;
}

QImage ScreenCheck::grab() const
{
    if (!m_window)
        return QImage();
    QImage image = m_window->grabWindow();
    const double ratio = m_window->effectiveDevicePixelRatio();
    if (ratio != 1)
        image = image.scaled(m_window->width(), m_window->height());
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage ScreenCheck::grabWithout(const QList<Mark>& marks) const
{
    // A C++ write of the opacity leaves the item's bindings in place.
    QList<QPair<QPointer<QQuickItem>, qreal>> kept;
    for (const Mark& mark : marks) {
        if (mark.item) {
            kept.append({mark.item, mark.item->opacity()});
            mark.item->setOpacity(0);
        }
    }
    const QImage image = grab();
    // Back to front, so an item named twice ends with its own opacity.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (it->first)
            it->first->setOpacity(it->second);
    }
    return image;
}

// Whether the item shows: the window grabbed with the item changed differs
// from `current` (the window as it is drawn now, grabbed on first need when
// null) inside the item. A text or tinted icon is drawn in a colour far from
// its own, so that one in its background's colour still shows; other items
// are hidden. An item wholly under an opaque one drawn over it changes
// nothing.
bool ScreenCheck::shows(QQuickItem* item, QImage* current, bool recolour) const
{
    if (current->isNull())
        *current = grab();
    const QRect rect = visibleRect(item, QRectF(0, 0, item->width(), item->height())).toAlignedRect()
                       & current->rect();
    const QVariant colour = item->property("color");
    const qreal opacity = item->opacity();
    if (recolour) {
        const QColor own = colour.value<QColor>();
        item->setProperty("color", QColor(own.red() < 128 ? 255 : 0, own.green() < 128 ? 255 : 0,
                                          own.blue() < 128 ? 255 : 0));
    } else {
        item->setOpacity(0);
    }
    const QImage changed = grab();
    if (recolour)
        item->setProperty("color", colour);
    else
        item->setOpacity(opacity);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (differs(current->pixel(x, y), changed.pixel(x, y)))
                return true;
        }
    }
    return false;
}

QStringList ScreenCheck::checkMarks(const QList<Mark>& marks, const QImage& shown, const QImage& behind,
                                    const QString& state, const QRectF& within, QImage* current) const
{
    QStringList findings;
    for (const Mark& mark : marks) {
        QQuickItem* item = mark.item;
        if (!item || (within.isValid() && !within.intersects(mark.painted)))
            continue;
        bool drawn = false;
        const QColor background = backgroundOf(shown, behind, mark.painted.toAlignedRect(), &drawn);
        if (!background.isValid())
            continue;
        const QColor colour = item->property("color").value<QColor>();
        double needed = mark.icon ? iconContrast : textContrast;
        if (!item->isEnabled()) {
            // Dimmed once, by the control that holds it.
            for (QQuickItem* it = item; it; it = it->parentItem()) {
                const QStringList names = typeNames(it);
                const auto rule = std::find_if(std::begin(disabledOpacities), std::end(disabledOpacities),
                                               [&](const DisabledOpacity& d) {
                                                   return names.contains(QLatin1String(d.control));
                                               });
                if (rule == std::end(disabledOpacities))
                    continue;
                const double shownOpacity = (mark.drawnColour ? 1.0 : colour.alphaF()) * opacityUpTo(item, it);
                if (!it->isEnabled() && std::abs(shownOpacity - rule->opacity) > 0.02)
                    findings << QStringLiteral("%1: disabled %2 is drawn at opacity %3 inside its %4, "
                                               "which dims it to %5")
                                    .arg(state, mark.label)
                                    .arg(shownOpacity, 0, 'f', 2)
                                    .arg(QLatin1String(rule->control))
                                    .arg(rule->opacity);
                break;
            }
            // And still reads against what is drawn behind it.
            needed = disabledContrast;
        }
        if ((!mark.drawnColour && (!colour.isValid() || isAllowed(colour))) || isAllowed(background))
            continue;
        QColor seen;
        if (mark.drawnColour) {
            seen = drawnColourOf(shown, behind, mark.painted.toAlignedRect());
            if (!seen.isValid())
                continue;
        } else {
            seen = over(colour, colour.alphaF() * opacityUpTo(item), background);
        }
        const double ratio = contrast(seen, background);
        // An undrawn item is covered, unless it has its background's colour.
        if (!drawn && ratio >= 1.1)
            continue;
        if (ratio < needed && shows(item, current, true))
            findings << QStringLiteral("%1: %2%3 has contrast %4:1 (%5 on %6), needs %7:1")
                            .arg(state, item->isEnabled() ? QString() : QStringLiteral("disabled "), mark.label)
                            .arg(ratio, 0, 'f', 2)
                            .arg(seen.name(), background.name())
                            .arg(needed);
    }
    return findings;
}

QHash<QQuickItem*, QColor> ScreenCheck::controlWindowColours() const
{
    QHash<QQuickItem*, QColor> colours;
    for (QQuickItem* item : walk()) {
        if (!item->inherits("QQuickControl") && !item->inherits("QQuickTextField")
            && !item->inherits("QQuickTextArea") && !item->inherits("QQuickLabel"))
            continue;
        if (const QObject* palette = item->property("palette").value<QObject*>())
            colours.insert(item, palette->property("window").value<QColor>());
    }
    return colours;
}

QStringList ScreenCheck::checkHeadings() const
{
    QStringList findings;
    for (QQuickItem* item : walk()) {
        if (!isType(item, QStringLiteral("Chapter")) || item->property("title").toString().isEmpty()
            || item->property("titleItem").value<QObject*>())
            continue;
        auto* header = item->property("header").value<QQuickItem*>();
        if (!header || !header->isVisible() || header->height() <= 0)
            findings << QStringLiteral("Chapter \"%1\" hides its header").arg(item->property("title").toString());
    }
    return findings;
}

QStringList ScreenCheck::checkOverlaps(const QList<Mark>& marks, const QImage& shown, const QImage& behind) const
{
    QList<const Mark*> texts;
    for (const Mark& mark : marks) {
        bool drawn = false;
        if (mark.item && !mark.icon && mark.item->isEnabled())
            backgroundOf(shown, behind, mark.painted.toAlignedRect(), &drawn);
        if (drawn)
            texts.append(&mark);
    }
    auto inner = [](const QRectF& rect) { return rect.adjusted(1, 1, -1, -1); };
    QStringList findings;
    QImage current = shown;
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            const QQuickItem* a = texts[i]->item;
            const QQuickItem* b = texts[j]->item;
            if (!a || !b || isAncestor(a, b) || isAncestor(b, a) || inOverlay(a) != inOverlay(b))
                continue;
            if (inner(texts[i]->painted).intersects(inner(texts[j]->painted)) && shows(texts[i]->item, &current, true)
                && shows(texts[j]->item, &current, true))
                findings << QStringLiteral("%1 overlaps %2").arg(texts[i]->label, texts[j]->label);
        }
    }
    // Pictures that run partly over a control (one that holds the control
    // whole is its background).
    const QList<QQuickItem*> items = walk();
    for (QQuickItem* picture : items) {
        if (!picture->inherits("QQuickImage") || picture->property("source").toString().isEmpty()
            || opacityUpTo(picture) <= 0)
            continue;
        const QRectF area = visibleRect(picture, QRectF(0, 0, picture->width(), picture->height()));
        for (QQuickItem* control : items) {
            if (!isControl(control) || opacityUpTo(control) <= 0)
                continue;
            const QQuickItem* extent = controlExtent(control);
            const QRectF rect = visibleRect(control, QRectF(0, 0, control->width(), control->height()));
            if (area.isEmpty() || rect.isEmpty() || isAncestor(extent, picture) || isAncestor(picture, control)
                || area.contains(rect)
                || inOverlay(picture) != inOverlay(control) || !inner(area).intersects(inner(rect))
                || !shows(picture, &current, false) || !shows(control, &current, false))
                continue;
            findings << QStringLiteral("the picture %1 runs over the control %2").arg(describe(picture), describe(control));
        }
    }
    for (QQuickItem* control : items) {
        if (!isControl(control) || !control->isEnabled() || opacityUpTo(control) <= 0)
            continue;
        const QRectF rect = visibleRect(control, QRectF(0, 0, control->width(), control->height()));
        const QQuickItem* extent = controlExtent(control);
        for (const Mark* text : texts) {
            if (!text->item || isAncestor(extent, text->item) || isAncestor(text->item, control)
                || inOverlay(text->item) != inOverlay(control))
                continue;
            const QRectF common = inner(text->painted) & inner(rect);
            if (common.isEmpty())
                continue;
            // Only where the control is not covered by something else.
            const QQuickItem* top = topmostAt(m_window->contentItem(), common.center());
            if ((top && !isAncestor(extent, top) && !isAncestor(top, control) && top != text->item)
                || !shows(control, &current, false) || !shows(text->item, &current, true))
                continue;
            findings << QStringLiteral("%1 overlaps the control %2").arg(text->label, describe(control));
        }
    }
    return findings;
}

QStringList ScreenCheck::checkState(const QString& state)
{
    const QList<Mark> marks = collectMarks();
    const QImage shown = grab();
    const QImage behind = grabWithout(marks);
    QImage current = shown;
    QStringList findings = checkMarks(marks, shown, behind, state, QRectF(), &current);
    findings += checkHeadings();
    findings += checkOverlaps(marks, shown, behind);

    // Hovered: the texts over each hoverable item, with the pointer on it.
    const QPointF last = QGuiApplicationPrivate::lastCursorPosition;
    QSet<QString> seen;
    bool moved = false;
    // Hovering runs events, and they may delete items of the walk (a page a
    // stack view dropped, a pop-up's content).
    const QList<QQuickItem*> walked = walk();
    const QList<QPointer<QQuickItem>> items(walked.begin(), walked.end());
    for (const QPointer<QQuickItem>& item : items) {
        if (!m_root || !m_window)
            break;
        if (!item || !item->isEnabled() || !hoverable(item))
            continue;
        const QRectF rect = visibleRect(item, QRectF(0, 0, item->width(), item->height()));
        if (rect.width() < 2 || rect.height() < 2)
            continue;
        const QString key = QStringLiteral("%1,%2,%3,%4")
                                .arg(qRound(rect.x())).arg(qRound(rect.y())).arg(qRound(rect.width()))
                                .arg(qRound(rect.height()));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (std::none_of(marks.begin(), marks.end(), [&](const Mark& m) { return m.painted.intersects(rect); }))
            continue;
        const QString hovering = state + QStringLiteral(", hovering ") + describe(item);
        QTest::mouseMove(m_window, rect.center().toPoint());
        moved = true;
        settle();
        const QImage hoveredBehind = grabWithout(marks);
        QImage hovered;
        findings += checkMarks(marks, shown, hoveredBehind, hovering, rect, &hovered);
    }
    if (moved && m_window) {
        const QPoint back = qIsFinite(last.x()) ? m_window->mapFromGlobal(last.toPoint()) : QPoint(-1, -1);
        QTest::mouseMove(m_window, back);
        settle();
    }
    return findings;
}

} // namespace veldra
