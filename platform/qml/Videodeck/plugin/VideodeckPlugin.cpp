#include "VideodeckPlugin.h"

#include "VideoFrameItem.h"

#include <videodeckmodel/FlightVideoModel.h>

#include <QUrl>
#include <QtQml>

void VideodeckPlugin::registerTypes(const char* uri)
{
    // Every video model of the program is a flight video model: QML knows it
    // as `VideoModel`, with the playback state, display mode and colour map
    // enumerations together.
    qmlRegisterAnonymousType<korv::VideoModel>(uri, 1);
    qmlRegisterUncreatableType<korv::FlightVideoModel>(uri, 1, 0, "VideoModel",
                                                       QStringLiteral("Video models come from the flight model"));
    qmlRegisterType<korv::VideoFrameItem>(uri, 1, 0, "VideoFrameItem");
    for (const char* name : {"FlightVideoPlayer", "VideoControlBar", "PlaybackControls", "Timeline",
                             "TimelineElement", "RangeBar", "ZoomItem", "VideoButton"}) {
        const QUrl url(QStringLiteral("qrc:/videodeck/qml/") + QLatin1String(name) + QStringLiteral(".qml"));
        qmlRegisterType(url, uri, 1, 0, name);
    }
}
