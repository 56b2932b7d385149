import QtQuick
import QtQuick.Layouts
import Control 1.0 as C
import Lumeris 1.0

// One connected drone: its firmware status as the title, then its
// information, its onboard-computer storage and its camera storage in three
// boxes of the same height.
Chapter {
    id: root
    property ConnectedRobotModel robot: null
    readonly property real boxHeight: Math.max(info.implicitHeight, obc.implicitHeight, camera.implicitHeight)

    // Seconds as hh:mm:ss, each field truncated and padded to two digits.
    function duration(seconds) {
        var total = Math.max(0, Math.floor(seconds))
        function two(n) { return (n < 10 ? "0" : "") + n }
        return two(Math.floor(total / 3600)) + ":" + two(Math.floor(total % 3600 / 60)) + ":" + two(total % 60)
    }

    titleItem: DroneStatus {
        objectName: "droneStatus"
        width: root.width
        robot: root.robot
    }

    Flow {
        width: root.width
        spacing: 10

        Box {
            id: info
            objectName: "droneInformation"
            height: root.boxHeight
            GridLayout {
                columns: 2
                columnSpacing: 20
                rowSpacing: 8
                Text { text: qsTr("Drone Id"); color: palette.windowText }
                Row {
                    spacing: 5
                    Text {
                        objectName: "droneId"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.robot ? root.robot.robotId : ""
                        color: palette.windowText
                        font.bold: true
                    }
                    C.ClipboardButton { copy: root.robot ? root.robot.robotId : "" }
                }
                Text { text: qsTr("Firmware version"); color: palette.windowText }
                Text { text: root.robot ? root.robot.firmwareVersion : ""; color: palette.windowText; font.bold: true }
                Text { text: qsTr("OBC version"); color: palette.windowText }
                Text { text: root.robot ? root.robot.obcVersion : ""; color: palette.windowText; font.bold: true }
                Text { text: qsTr("Avionics version"); color: palette.windowText }
                Text { text: root.robot ? root.robot.avionicsVersion : ""; color: palette.windowText; font.bold: true }
                Text { text: qsTr("Flight hours"); color: palette.windowText }
                Text {
                    objectName: "flightHours"
                    text: root.robot ? root.duration(root.robot.totalFlightDuration.value) : ""
                    color: palette.windowText
                    font.bold: true
                }
                Text { text: qsTr("Arming count"); color: palette.windowText }
                Text {
                    objectName: "armingCount"
                    text: root.robot ? String(root.robot.totalFlightCount) : ""
                    color: palette.windowText
                    font.bold: true
                }
            }
        }
        StorageItem {
            id: obc
            objectName: "obcStorage"
            height: root.boxHeight
            icon: "qrc:/icons/ssd.png"
            model: root.robot ? root.robot.obcStorage : null
            clearDebugAvailable: true
            title: "<b>" + qsTr("OBC Storage") + "</b> " + qsTr("(SSD)")
        }
        StorageItem {
            id: camera
            objectName: "cameraStorage"
            height: root.boxHeight
            icon: "qrc:/icons/sd.png"
            model: root.robot ? root.robot.cameraStorage : null
            title: "<b>" + qsTr("Camera SD Card") + "</b>"
        }
    }
}
