import QtQuick
import QtQuick.Window
import Control 1.0 as C
import Lumeris 1.0
import Videodeck 1.0 as V

// A flight's video: the player centred in the item with the video's aspect,
// the image grabber over it (active while the view has the focus) and the
// telemetry overlay exactly over the picture. Below the picture a free band
// of 50, except in full screen.
Item {
    id: root
    required property var flight
    property alias fullScreen: player.fullScreen
    readonly property bool thermalEnabled: flight !== null && flight.video !== null
                                           && flight.video.displayMode === V.VideoModel.Both
    property bool onTop: true
    readonly property alias player: player
    readonly property alias overlay: overlay

    Item {
        id: area
        anchors.fill: parent
        anchors.bottomMargin: root.fullScreen ? 0 : 50
    }
    V.FlightVideoPlayer {
        id: player
        objectName: "player"
        readonly property real aspect: frameSize.width > 0 && frameSize.height > 0
                                       ? frameSize.width / frameSize.height : 16 / 9
        anchors.centerIn: area
        width: Math.min(area.width, area.height * aspect)
        height: width / aspect
        model: root.flight ? root.flight.video : null
        viewer: root.flight ? root.flight.viewer3d : null
    }
    C.ImageGrabber {
        id: grabber
        objectName: "grabber"
        identifier: "video_grabber"
        anchors.fill: player
        target: player
        active: root.activeFocus
    }
    VideoOverlay {
        id: overlay
        objectName: "overlay"
        x: player.x + player.pictureRect.x
        y: player.y + player.pictureRect.y
        width: player.pictureRect.width
        height: player.pictureRect.height
        flight: root.flight
        background: player
        fullScreen: root.fullScreen
        indicatorScale: root.Window.width > 0 ? Math.min(1, Math.max(0, 2 * width / root.Window.width)) : 1
        onCopyToClipBoard: grabber.copyToClipBoard()
        onExportToFile: grabber.exportToFile()
    }
}
