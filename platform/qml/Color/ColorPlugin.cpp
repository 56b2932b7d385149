// The `Color` QML module: the singleton `PalettesBase` over the process-wide
// PalettesManager, read-only:
// - `isDark`, whether the dark palette is in use, and the signal
//   `currentChanged` when the palette in use changes;
// - `dark` and `light`, the colours of the two palettes that the screens
//   read: `window` and `windowText`.
#include <colorsmodel/PalettesManager.h>

#include <QColor>
#include <QPalette>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQml>

namespace {

/// The colours of one palette the screens read.
class PaletteColors : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor window READ window CONSTANT)
    Q_PROPERTY(QColor windowText READ windowText CONSTANT)

public:
    PaletteColors(const QPalette& palette, QObject* parent) : QObject(parent), m_palette(palette) {}

    QColor window() const { return m_palette.color(QPalette::Active, QPalette::Window); }
    QColor windowText() const { return m_palette.color(QPalette::Active, QPalette::WindowText); }

private:
    QPalette m_palette;
};

class PalettesBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY currentChanged)
    Q_PROPERTY(QObject* dark READ dark CONSTANT)
    Q_PROPERTY(QObject* light READ light CONSTANT)

public:
    PalettesBase()
        : m_dark(new PaletteColors(korv::PalettesManager::dark(), this))
        , m_light(new PaletteColors(korv::PalettesManager::light(), this))
    {
        connect(korv::PalettesManager::get(), &korv::PalettesManager::currentChanged, this,
                &PalettesBase::currentChanged);
    }

    bool isDark() const { return korv::PalettesManager::get()->isDark(); }
    QObject* dark() const { return m_dark; }
    QObject* light() const { return m_light; }

signals:
    void currentChanged();

private:
    PaletteColors* m_dark;
    PaletteColors* m_light;
};

} // namespace

class ColorPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override
    {
        qmlRegisterSingletonType<PalettesBase>(uri, 1, 0, "PalettesBase",
                                               [](QQmlEngine*, QJSEngine*) -> QObject* { return new PalettesBase(); });
    }
};

#include "ColorPlugin.moc"
