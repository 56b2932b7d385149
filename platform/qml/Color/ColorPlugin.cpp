// The `Color` QML module: the application's colour scheme as the singleton
// `PalettesBase` (the process-wide PalettesManager: `isDark`, read and
// written, and the signal `currentChanged`).
#include <colorsmodel/PalettesManager.h>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQml>

class ColorPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override
    {
        qmlRegisterSingletonType<korv::PalettesManager>(uri, 1, 0, "PalettesBase", [](QQmlEngine*, QJSEngine*) -> QObject* {
            korv::PalettesManager* manager = korv::PalettesManager::get();
            // One manager for the whole process: no engine may delete it.
            QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);
            return manager;
        });
    }
};

#include "ColorPlugin.moc"
