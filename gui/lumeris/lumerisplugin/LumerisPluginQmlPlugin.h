#pragma once

#include <QQmlExtensionPlugin>

/// The application's own QML module `Lumeris` (version 1.0): the classes the
/// screens instantiate or read, and for each engine the two settings pages
/// (the core and graphics groups) in the registry of settings pages, keyed
/// by the groups' settings type keys.
class LumerisPluginQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "lumerisplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
    void initializeEngine(QQmlEngine* engine, const char* uri) override;
};
