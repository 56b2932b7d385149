import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Lumeris 1.0 as L
import Videodeck 1.0 as V
import ".."

// One point of interest of an opened flight: the current snapshot's picture
// with its annotations, zoom and pan, its display settings and image export.
// The flight's video stays paused on the snapshot: the page closes as soon
// as the video moves away from it.
QQC.Page {
    id: page
    property QtObject flight
    property string poiUuid
    property QtObject poi: flight ? flight.createPointOfInterest(poiUuid, page) : null
    property QtObject picture: poi && poi.currentSnapshot ? poi.currentSnapshot.picture : null
    property bool videoPaused: false
    property bool seeked: false
    // The page stack that shows the page.
    readonly property Item stack: QQC.StackView.view

    clip: true
    background: Rectangle { color: palette.mid }

    // The video time of the current snapshot, in seconds.
    function snapshotVideoTime() {
        return flight && poi && poi.currentSnapshot ? flight.logToVideoTime(poi.currentSnapshot.logTime) : 0
    }

    Component.onCompleted: {
        if (!flight)
            return
        if (flight.video.state === V.VideoModel.Pause)
            videoPaused = true
        else
            flight.video.state = V.VideoModel.Pause
    }
    onVideoPausedChanged: if (flight) flight.video.seek(snapshotVideoTime())

    Connections {
        target: page.flight ? page.flight.video : null
        function onStateChanged() {
            if (page.flight.video.state === V.VideoModel.Pause)
                page.videoPaused = true
        }
        function onTimePositionChanged() {
            const snapshotTime = page.snapshotVideoTime()
            if (page.flight.video.state === V.VideoModel.Pause)
                page.videoPaused = true
            if (page.videoPaused && page.seeked && Math.abs(page.flight.video.timePosition - snapshotTime) > 0.01) {
                if (page.stack)
                    page.stack.pop()
            } else if (page.videoPaused) {
                page.seeked = true
            }
        }
    }
    Connections {
        target: page.poi
        function onRemoved() {
            if (page.stack)
                page.stack.pop(null)
        }
    }

    Column {
        anchors.fill: parent
        spacing: 2

        Item {
            id: pictureArea
            width: parent.width
            height: parent.height - 50 - parent.spacing

            PictureZoomPanArea {
                id: zoomArea
                objectName: "zoomArea"
                anchors.centerIn: parent
                width: image.paintedWidth
                height: image.paintedHeight
                dragTarget: image
                picture: page.picture
                onReleased: {
                    annotationLayer.offsetX = -image.x
                    annotationLayer.offsetY = -image.y
                }
                onZoomNow: {
                    annotationLayer.scale = 1 / image.scale
                    annotationLayer.offsetX = -image.x / image.scale
                    annotationLayer.offsetY = -image.y / image.scale
                }
            }
            Image {
                id: image
                objectName: "picture"
                width: pictureArea.width
                height: pictureArea.height
                cache: false
                fillMode: Image.PreserveAspectFit
                // The picture at most at twice the screen's size (the grabber
                // copies the page at twice its size), its aspect kept: a large
                // picture is never held whole for the page.
                sourceSize: {
                    const whole = page.picture ? page.picture.imageSize : Qt.size(0, 0)
                    if (whole.width <= 0 || whole.height <= 0)
                        return undefined
                    const bound = 2 * Screen.devicePixelRatio
                    const scale = Math.min(1, bound * Screen.width / whole.width, bound * Screen.height / whole.height)
                    return Qt.size(Math.max(1, Math.round(whole.width * scale)), Math.max(1, Math.round(whole.height * scale)))
                }
                // Asked for only when there is a picture to show.
                source: page.poi && page.poi.currentSnapshot && page.poi.currentSnapshot.pictureShown
                        ? "image://snapshot/" + page.poi.currentSnapshot.imageId : ""
                onSourceChanged: {
                    x = 0
                    y = 0
                    scale = 1
                    annotationLayer.offsetX = 0
                    annotationLayer.offsetY = 0
                    annotationLayer.scale = 1
                }

                Item {
                    id: annotationLayer
                    objectName: "annotationLayer"
                    property real offsetX: 0
                    property real offsetY: 0
                    x: (image.width - image.paintedWidth) / 2 + offsetX
                    y: (image.height - image.paintedHeight) / 2 + offsetY
                    width: image.paintedWidth
                    height: image.paintedHeight
                    clip: true
                    Repeater {
                        model: page.picture ? page.picture.annotations : null
                        delegate: Loader {
                            required property string delegateUrl
                            required property QtObject annotation
                            width: annotationLayer.width
                            height: annotationLayer.height
                            Component.onCompleted: setSource(delegateUrl, { model: annotation, background: image })
                        }
                    }
                }
            }
            // In place of a picture that will not come, or is not shown.
            Text {
                objectName: "noPicture"
                anchors.centerIn: parent
                visible: page.poi !== null && page.poi.currentSnapshot !== null
                         && page.poi.currentSnapshot.pictureNote !== ""
                text: visible ? page.poi.currentSnapshot.pictureNote : ""
                color: palette.windowText
                font.pixelSize: 16
            }
            C.ImageGrabber {
                id: grabber
                objectName: "grabber"
                identifier: "poi_grabber"
                anchors.centerIn: parent
                width: image.paintedWidth
                height: image.paintedHeight
                target: image
                active: zoomArea.activeFocus
            }
            L.PoiOverlayControl {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.margins: 10
                flight: page.flight
                poi: page.poi
                picture: page.picture
                background: image
                C.OverlayedButton {
                    identifier: "poi_view_screenshot_clipboard"
                    source: "qrc:/icons/screenshot.png"
                    tooltip: qsTr("Copy current image to clipboard")
                    onClicked: grabber.copyToClipBoard()
                }
                C.OverlayedButton {
                    identifier: "poi_view_screenshot_file"
                    source: "qrc:/icons/exporttofile.png"
                    tooltip: qsTr("Save current image to file")
                    onClicked: grabber.exportToFile()
                }
            }
        }
        Item {
            width: parent.width
            height: 50
        }
    }
}
