#pragma once

#include <QQmlExtensionPlugin>

/// The `Viewer` QML module: the 3D viewer's scene, selection and drawing
/// types, its tool bar, measurement readout and command help, and the point
/// shaders the viewer draws with.
class ViewerModulePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "sceneplugin.json")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
    void initializeEngine(QQmlEngine* engine, const char* uri) override;
};
