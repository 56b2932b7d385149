#include "PalettesManager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <QtQuick/private/qquickitem_p.h>

namespace korv {

namespace {

struct Colours
{
    const char* window;
    const char* windowText;
    const char* base;
    const char* alternateBase;
    const char* text;
    const char* button;
    const char* buttonText;
    const char* brightText;
    const char* highlight;
    const char* highlightedText;
    const char* light;
    const char* midlight;
    const char* mid;
    const char* dark;
    const char* shadow;
    const char* toolTipBase;
    const char* toolTipText;
    const char* placeholderText;
    const char* link;
};

// `greyedText`: the disabled group's text roles, a grey that still reads at
// 3:1 or better on the window and its panels.
QPalette makePalette(const Colours& c, const char* greyedText)
{
    QPalette palette;
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (QPalette::ColorGroup group : groups) {
        palette.setColor(group, QPalette::Window, QColor(c.window));
        palette.setColor(group, QPalette::WindowText, QColor(c.windowText));
        palette.setColor(group, QPalette::Base, QColor(c.base));
        palette.setColor(group, QPalette::AlternateBase, QColor(c.alternateBase));
        palette.setColor(group, QPalette::Text, QColor(c.text));
        palette.setColor(group, QPalette::Button, QColor(c.button));
        palette.setColor(group, QPalette::ButtonText, QColor(c.buttonText));
        palette.setColor(group, QPalette::BrightText, QColor(c.brightText));
        palette.setColor(group, QPalette::Highlight, QColor(c.highlight));
        palette.setColor(group, QPalette::HighlightedText, QColor(c.highlightedText));
        palette.setColor(group, QPalette::Light, QColor(c.light));
        palette.setColor(group, QPalette::Midlight, QColor(c.midlight));
        palette.setColor(group, QPalette::Mid, QColor(c.mid));
        palette.setColor(group, QPalette::Dark, QColor(c.dark));
        palette.setColor(group, QPalette::Shadow, QColor(c.shadow));
        palette.setColor(group, QPalette::ToolTipBase, QColor(c.toolTipBase));
        palette.setColor(group, QPalette::ToolTipText, QColor(c.toolTipText));
        palette.setColor(group, QPalette::PlaceholderText, QColor(c.placeholderText));
        palette.setColor(group, QPalette::Link, QColor(c.link));
    }
    const QColor greyed = QColor(greyedText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    palette.setColor(QPalette::Disabled, QPalette::Text, greyed);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    return palette;
}

// Qt Quick hands a palette change down a window's items, but not into the
// pop-ups its overlay shows: their items keep the palette they were made
// with (the Quick Controls style's own, for a pop-up made before its window
// was told of ours). They are told here, item by item.
void inheritInto(QQuickItem* item, const QPalette& palette)
{
    QQuickItemPrivate::get(item)->inheritPalette(palette);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        inheritInto(child, palette);
}

bool isOverlay(const QQuickItem* item)
{
    return item->inherits("QQuickOverlay");
}

void tellPopups(QQuickWindow* window)
{
    const QPalette palette = QGuiApplication::palette();
    const QList<QQuickItem*> layers = window->contentItem()->childItems();
    for (QQuickItem* layer : layers) {
        if (isOverlay(layer))
            inheritInto(layer, palette);
    }
}

const char watchedProperty[] = "_veldraPopupsFollowPalette";

// A pop-up enters its window's overlay as it opens: it is told then, before
// it is drawn. The overlay itself is made with the window's first pop-up:
// watched once the events that made it have run (queued, so nothing runs
// while a window is being destroyed).
void watchPopups(QQuickWindow* window)
{
    if (window->property(watchedProperty).toBool())
        return;
    window->setProperty(watchedProperty, true);
    const QPointer<QQuickWindow> guarded(window);
    auto watchOverlays = [guarded] {
        if (!guarded)
            return;
        const QList<QQuickItem*> layers = guarded->contentItem()->childItems();
        for (QQuickItem* layer : layers) {
            if (!isOverlay(layer) || layer->property(watchedProperty).toBool())
                continue;
            layer->setProperty(watchedProperty, true);
            QObject::connect(layer, &QQuickItem::childrenChanged, layer, [layer] {
                if (layer->window())
                    inheritInto(layer, QGuiApplication::palette());
            });
        }
        tellPopups(guarded);
    };
    QObject::connect(window->contentItem(), &QQuickItem::childrenChanged, window, watchOverlays, Qt::QueuedConnection);
    watchOverlays();
}

} // namespace

QPointer<PalettesManager> PalettesManager::m_instance;

PalettesManager::PalettesManager(QObject* parent)
    : QObject(parent)
{
}

PalettesManager::~PalettesManager() = default;

PalettesManager* PalettesManager::get()
{
    if (!m_instance)
        m_instance = new PalettesManager();
    return m_instance;
}

bool PalettesManager::isDark() const
{
    return m_dark;
}

void PalettesManager::setDark(bool dark)
{
    const bool changed = dark != m_dark;
    m_dark = dark;
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setPalette(current());
        if (m_watchedApplication != application) {
            application->installEventFilter(this);
            m_watchedApplication = application;
        }
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
                watchPopups(quick);
                tellPopups(quick);
            }
        }
    }
    if (changed) {
        emit darkChanged();
        emit currentChanged();
    }
}

bool PalettesManager::eventFilter(QObject* watched, QEvent* event)
{
    // The event a palette change sends: the window's palette then takes the
    // application's with every colour marked as set, and the controls in it
    // follow.
    if (event->type() == QEvent::Show && watched->isWindowType() && !static_cast<QWindow*>(watched)->parent()) {
        QEvent changed(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
        if (auto* quick = qobject_cast<QQuickWindow*>(watched))
            watchPopups(quick);
    }
    return QObject::eventFilter(watched, event);
}

QPalette PalettesManager::dark()
{
    static const QPalette palette = makePalette({
        "#1e1f22", "#e8e8ea", "#141518", "#26282c", "#9a9ca3", "#f0a323", "#16171a", "#ffffff",
        "#ffbe55", "#16171a", "#4a4d54", "#34363b", "#3b3e44", "#101113", "#000000", "#2c2e33",
        "#e8e8ea", "#bfc1c7", "#5aa9ff"}, "#85878e");
    return palette;
}

// The button and highlight colours are dark enough to be read as text on the
// window and its panels (status texts, hovered links), so the text drawn on
// them is white.
QPalette PalettesManager::light()
{
    static const QPalette palette = makePalette({
        "#f4f4f6", "#1c1d20", "#ffffff", "#e9e9ec", "#5c5e66", "#855708", "#ffffff", "#000000",
        "#96610b", "#ffffff", "#ffffff", "#e2e2e6", "#c8c9ce", "#8e9096", "#404044", "#ffffff",
        "#1c1d20", "#44464c", "#1565c0"}, "#606269");
    return palette;
}

QPalette PalettesManager::current() const
{
    return m_dark ? dark() : light();
}

} // namespace korv
