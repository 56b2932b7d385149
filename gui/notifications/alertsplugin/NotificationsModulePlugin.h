#pragma once

#include <QQmlExtensionPlugin>

/// The `Notifications` QML module: the live notification list and the
/// history over the notification models, the per-level colours and icons,
/// and the private module `Notifications.impl` of colour records, declared
/// for each engine.
class NotificationsModulePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "alertsplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
    void initializeEngine(QQmlEngine* engine, const char* uri) override;
};
