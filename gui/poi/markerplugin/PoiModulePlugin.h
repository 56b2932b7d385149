#pragma once

#include <QQmlExtensionPlugin>

/// The `Poi` QML module: the point-of-interest page and panel, the snapshot
/// tiles of the timeline, the tags, and the editors and drawing items of
/// the annotations, over the point-of-interest models. Each engine gets the
/// "snapshot" image provider that serves the snapshots' pictures and tiles.
class PoiModulePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "markerplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
    void initializeEngine(QQmlEngine* engine, const char* uri) override;
};
