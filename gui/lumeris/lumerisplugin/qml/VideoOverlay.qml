import QtQuick
import Control 1.0 as C
import Videodeck 1.0 as V
import Lumeris 1.0

// The telemetry over a flight's video: altitude and heading (bottom left),
// radiation readings above them when the drone has radiation data, camera
// tilt and distance (bottom right), the "Show telemetry" switch and the
// menus of the picture (right); in full screen the playback controls and a
// time slider at the bottom. Each group sits on a blurred copy of
// `background` under a dark shade, and its texts are light whatever the
// palette, as a video player's are: the video's colours are not ours, and
// light text on that shade reads over any frame, black or white. The mouse wheel zooms the video: the notches of half a
// second are gathered into one zoom change (`zoomFactor` holds them), at
// most 10 and never below 1.
Item {
    id: root
    property bool fullScreen: false
    property bool showOverlay: true
    property real indicatorScale: 1
    property Item background: null
    property var flight: null
    property real zoomFactor: 1
    // Black at 0.6 leaves at most 40 % of a white frame behind the text:
    // white reads on it at 4.5:1 or better.
    readonly property color shade: Qt.rgba(0, 0, 0, 0.6)
    readonly property color textColor: "white"
    readonly property var robot: flight ? flight.robot : null
    readonly property var video: flight ? flight.video : null
    signal copyToClipBoard()
    signal exportToFile()

    // A measured value as text with `prec` decimals and its unit, or "- "
    // and the unit when it is not valid.
    function printMeasure(value, prec) {
        if (!value)
            return "- "
        if (!value.valid)
            return "- " + value.unit
        return Number(value.value).toFixed(prec) + " " + value.unit
    }
    // One notch of the wheel, up or down.
    function wheelNotch(up) {
        if (!video)
            return
        zoomFactor *= up ? 1.5 : 0.66
        if (video.zoom > 0 && video.zoom * zoomFactor < 1)
            zoomFactor = 1 / video.zoom
        zoomTimer.restart()
    }

    clip: true

    Timer {
        id: zoomTimer
        interval: 500
        onTriggered: {
            if (root.video)
                root.video.zoom = Math.min(10, root.video.zoom * root.zoomFactor)
            root.zoomFactor = 1
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            if (wheel.angleDelta.y !== 0)
                root.wheelNotch(wheel.angleDelta.y > 0)
        }
    }

    // One blurred copy of the background under the whole overlay: every
    // group's backdrop (and the menu's) shows its part of it, so the picture
    // is blurred once however many groups show, at a quarter of the overlay's
    // size.
    C.Frost {
        id: frostLayer
        width: Math.ceil(root.width / 4)
        height: Math.ceil(root.height / 4)
        visible: false
        source: root.background
        rect: root.background ? root.mapToItem(root.background, 0, 0, root.width, root.height) : Qt.rect(0, 0, 0, 0)
    }

    // A group's backdrop: a rounded part of the blurred background, twice as
    // wide as the group, reaching out from the side the group sits on (the
    // groups' parents lie over the whole overlay).
    component Backdrop: Item {
        id: backdrop
        required property Item group
        property bool fromRight: false
        x: fromRight ? group.x : group.x - group.width
        y: group.y
        width: group.width * 2
        height: group.height
        C.FrostedPart {
            anchors.fill: parent
            source: frostLayer
            radius: height / 2
            area: root.width > 0 && root.height > 0
                  ? Qt.rect(backdrop.x / root.width, backdrop.y / root.height, backdrop.width / root.width,
                            backdrop.height / root.height)
                  : Qt.rect(0, 0, 0, 0)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.shade
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.color: palette.window
        }
    }

    Backdrop {
        group: telemetrySwitch
        fromRight: true
    }
    Row {
        id: telemetrySwitch
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Show telemetry")
            color: root.textColor
        }
        C.Switch {
            objectName: "showTelemetry"
            anchors.verticalCenter: parent.verticalCenter
            checked: root.showOverlay
            onToggled: root.showOverlay = checked
        }
    }

    Item {
        id: telemetry
        anchors.fill: parent
        visible: root.showOverlay

        Backdrop {
            group: altitudeGroup
            visible: altitudeGroup.visible
        }
        Row {
            id: altitudeGroup
            objectName: "altitudeGroup"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 10
            height: 120 * root.indicatorScale
            spacing: 8 * root.indicatorScale
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: qsTr("Alt.")
                    color: root.textColor
                    font.pixelSize: Math.max(1, altitudeGroup.height / 9)
                }
                Text {
                    objectName: "altitude"
                    text: root.printMeasure(root.robot ? root.robot.cameraPositionZ : null, 1)
                    color: root.textColor
                    font.pixelSize: Math.max(1, altitudeGroup.height / 9)
                }
            }
            CompassDisplay {
                objectName: "compass"
                width: altitudeGroup.height
                height: altitudeGroup.height
                headingDeg: root.robot ? root.robot.cameraHeadingDeg.value : 0
                color: palette.button
            }
        }

        Backdrop {
            group: radiationGroup
            visible: radiationGroup.visible
        }
        Row {
            id: radiationGroup
            objectName: "radiationGroup"
            visible: root.robot !== null && root.robot.radiationAvailable
            anchors.left: parent.left
            anchors.bottom: altitudeGroup.top
            anchors.margins: 10
            height: 34
            spacing: 10
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                source: "qrc:/icons/rad.png"
            }
            C.Text {
                id: sensorType
                objectName: "sensorType"
                color: root.textColor
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool hovered: sensorHover.hovered
                text: root.robot ? root.robot.radiationSensorType : ""
                font.pointSize: 10
                HoverHandler { id: sensorHover }
                C.ToolTip {
                    text: root.robot ? qsTr("Type of radiation sensor: %1\nRange: %2 %3 - %4 %5")
                                       .arg(root.robot.radiationSensorType)
                                       .arg(root.robot.radiationSensorMin.text).arg(root.robot.radiationSensorMin.unit)
                                       .arg(root.robot.radiationSensorMax.text).arg(root.robot.radiationSensorMax.unit)
                                     : ""
                }
            }
            C.Text {
                objectName: "doseRate"
                color: root.textColor
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool hovered: doseRateHover.hovered
                text: root.printMeasure(root.robot ? root.robot.radiationDoseRate : null, 1)
                HoverHandler { id: doseRateHover }
                C.ToolTip { text: qsTr("Current radiation dose rate") }
            }
            C.Text {
                objectName: "dose"
                color: root.textColor
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool hovered: doseHover.hovered
                text: root.printMeasure(root.robot ? root.robot.radiationDose : null, 1)
                HoverHandler { id: doseHover }
                C.ToolTip { text: qsTr("Total accumulated dose") }
            }
        }

        Backdrop {
            group: cameraGroup
            fromRight: true
        }
        Row {
            id: cameraGroup
            objectName: "cameraGroup"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            height: 120 * root.indicatorScale
            spacing: 8 * root.indicatorScale
            CameraPitchDisplay {
                objectName: "pitch"
                width: cameraGroup.height
                height: cameraGroup.height
                pitchDeg: root.robot ? root.robot.cameraPitchDeg.value : 0
                color: palette.button
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "distance"
                    text: root.printMeasure(root.robot ? root.robot.cameraDistance : null, 0)
                    color: root.textColor
                    font.pixelSize: Math.max(1, cameraGroup.height / 9)
                }
                Text {
                    objectName: "pitchText"
                    text: (root.robot ? Math.round(root.robot.cameraPitchDeg.value) : 0) + "°"
                    color: root.textColor
                    font.pixelSize: Math.max(1, cameraGroup.height / 9)
                }
            }
        }

        VideoOverlayControl {
            objectName: "overlayControl"
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: telemetrySwitch.y + telemetrySwitch.height + 10
            height: Math.max(0, cameraGroup.y - 10 - y)
            flight: root.flight
            background: root.background
            frost: frostLayer
            frostItem: root

            C.OverlayedButton {
                identifier: "video_overlay_screenshot_clipboard"
                source: "qrc:/icons/screenshot.png"
                tooltip: qsTr("Copy current image to clipboard")
                background: root.background
                onClicked: root.copyToClipBoard()
            }
            C.OverlayedButton {
                identifier: "video_overlay_screenshot_file"
                source: "qrc:/icons/exporttofile.png"
                tooltip: qsTr("Save current image to file")
                background: root.background
                onClicked: root.exportToFile()
            }
        }
    }

    Column {
        objectName: "fullScreenControls"
        visible: root.fullScreen
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 4
        // On the shade, in the overlay's light text colour, as the time is:
        // the picture behind is not ours.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: playback.width + 12
            height: playback.height + 4
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: root.shade
            }
            V.PlaybackControls {
                id: playback
                anchors.centerIn: parent
                height: 30
                video: root.video
                iconColor: root.textColor
            }
        }
        Row {
            spacing: 10
            C.Slider {
                id: timeSlider
                objectName: "timeSlider"
                width: Math.max(200, root.width / 2)
                from: 0
                to: root.video ? root.video.duration : 0
                value: root.video ? root.video.timePosition : 0
                onMoved: {
                    console.log("Set position: " + value)
                    if (!root.video)
                        return
                    root.video.state = V.VideoModel.Pause
                    root.video.seek(value)
                }
            }
            Item {
                anchors.verticalCenter: timeSlider.verticalCenter
                width: timeText.width + 12
                height: timeText.height + 6
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: root.shade
                }
                Text {
                    id: timeText
                    objectName: "timeText"
                    anchors.centerIn: parent
                    text: root.flight ? root.flight.currentVideoTime + " / " + root.video.durationString : ""
                    color: root.textColor
                }
            }
        }
    }
}
