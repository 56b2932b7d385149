#pragma once

#include <QQmlExtensionPlugin>

/// The application's own QML module `Lumeris` (version 1.0): the classes the
/// screens instantiate or read, and for each engine the two settings pages
/// (the core and graphics groups) in the registry of settings pages, keyed
/// by the groups' settings type keys. Engines that load the module may read
/// its resources with XMLHttpRequest (QML_XHR_ALLOW_FILE_READ, unless the
/// environment already sets it).
class LumerisPluginQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "lumerisplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
    void initializeEngine(QQmlEngine* engine, const char* uri) override;
};
