#pragma once

#include <QQmlExtensionPlugin>
#include <QStringList>

/// The `Control` QML module: the generic controls (QML documents under
/// "qrc:/control/qml/"), the native types they use, and the UI event logger
/// `EventsManager` of the control library.
class WidgetPluginQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "widgetplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;

    /// The names of the QML documents the module registers.
    static QStringList documents();
};
