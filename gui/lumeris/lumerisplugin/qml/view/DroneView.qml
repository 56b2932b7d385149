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
    // Where the picture would be, what of the flight is not there to show.
    Text {
        objectName: "missingFilesNote"
        anchors.centerIn: player
        width: Math.min(player.width - 40, 600)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: root.flight !== null && root.flight.missingFiles.length > 0
        text: visible ? qsTr("Not found in the flight's folder: %1").arg(root.flight.missingFiles.join(", ")) : ""
        // Over the player's black picture.
        color: "white"
        font.pointSize: 12
    }
    C.ImageGrabber {
        id: grabber
        objectName: "grabber"
        identifier: "video_grabber"
        anchors.fill: player
        target: player
        // The video's frame at its own size.
        grabSize: player.frameSize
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
