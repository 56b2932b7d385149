#pragma once

#include <QQmlExtensionPlugin>

/// The `Videodeck` QML module: the flight video player over the video
/// models, its control bar and full-screen playback controls, the timeline
/// with its elements and range bars, the zoom item, and the video models'
/// enumerations (`VideoModel.Play`, `VideoModel.Both`, `VideoModel.IronBow`,
/// ...). Documents under "qrc:/videodeck/qml/", icons under
/// "qrc:/videodeck/icons/".
class VideodeckPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override;
};
