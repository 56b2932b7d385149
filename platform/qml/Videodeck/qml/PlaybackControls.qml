import QtQuick
import Videodeck 1.0 as V

// The full-screen playback controls over `video` (a VideoModel): step back,
// play or pause, step forward, 30 high.
Row {
    id: root
    property V.VideoModel video: null
    property real stepSec: 1
    // The buttons' icon colour: the palette's text colour unless given.
    property color iconColor: palette.windowText
    readonly property bool playing: video !== null && video.state === V.VideoModel.Play

    function togglePlay() {
        if (video)
            video.state = playing ? V.VideoModel.Pause : V.VideoModel.Play
    }
    function stepBy(seconds) {
        if (video)
            video.seek(video.timePosition + seconds)
    }

    height: 30
    spacing: 4

    VideoButton {
        objectName: "stepBackward"
        height: root.height
        width: root.height
        iconName: "step-backward"
        tooltip: qsTr("Back")
        enabled: root.video !== null
        iconColor: root.iconColor
        onClicked: root.stepBy(-root.stepSec)
    }
    VideoButton {
        objectName: "playPause"
        height: root.height
        width: root.height
        iconName: root.playing ? "pause" : "play"
        tooltip: root.playing ? qsTr("Pause") : qsTr("Play")
        enabled: root.video !== null
        iconColor: root.iconColor
        onClicked: root.togglePlay()
    }
    VideoButton {
        objectName: "stepForward"
        height: root.height
        width: root.height
        iconName: "step-forward"
        tooltip: qsTr("Forward")
        enabled: root.video !== null
        iconColor: root.iconColor
        onClicked: root.stepBy(root.stepSec)
    }
}
