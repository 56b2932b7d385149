import QtQuick
import Videodeck 1.0 as V

// The flight video player: the picture of `model` (a VideoModel) fitted into
// the item with its aspect ratio kept and centred, on black.
// `pictureRect` is where the picture lies in the item, `frameSize` the
// video's own size; `viewer` (the 3D view of the same flight) and
// `fullScreen` are kept for the views that place the player.
Item {
    id: root
    property V.VideoModel model: null
    property var viewer: null
    property bool fullScreen: false
    readonly property rect pictureRect: frame.paintedRect
    readonly property size frameSize: frame.frameSize

    implicitWidth: frame.implicitWidth
    implicitHeight: frame.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    V.VideoFrameItem {
        id: frame
        objectName: "videoFrame"
        anchors.fill: parent
        model: root.model
    }
}
