#pragma once

#include <QQmlExtensionPlugin>

/// The application's own QML module `Lumeris` (version 1.0): the classes the
/// screens instantiate or read.
class LumerisPluginQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "lumerisplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
};
