import QtQuick
import Qt.labs.platform as Platform
import Control 1.0 as C
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The firmware state of a drone beside its picture: the update progress
// while flashing, otherwise the current version, what the update manager
// offers and the flash buttons. When a flash ends, the window shows
// "qrc:/qml/UpdateFinishedPopup.qml".
Row {
    id: status
    property ConnectedRobotModel robot: null
    property FirmwareUpdaterModel updater: robot ? robot.createUpdater(status) : null
    property bool wasFlashing: false
    readonly property bool flashing: updater ? updater.flashing : false
    readonly property color secondaryColor: Qt.lighter(palette.windowText, 0.7)
    spacing: 20

    // Flashes the chosen firmware file.
    function flashCustom(path) {
        console.log("Updating firmware")
        if (status.updater)
            status.updater.flash(path)
    }

    onFlashingChanged: {
        if (status.wasFlashing && !status.flashing)
            window.createPopup("qrc:/qml/UpdateFinishedPopup.qml")
        status.wasFlashing = status.flashing
    }

    Image {
        anchors.verticalCenter: parent.verticalCenter
        height: 100
        width: 150
        source: "qrc:/images/tarvo3.png"
        fillMode: Image.PreserveAspectFit
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            text: "TARVO 3"
            color: palette.windowText
            font.pointSize: 32
            font.bold: true
        }
        DroneUpdateProgressBar {
            objectName: "progress"
            width: 400
            visible: status.flashing
            updater: status.updater
        }
        Row {
            objectName: "firmwareRow"
            spacing: 15
            visible: !status.flashing
            Text {
                objectName: "currentVersion"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Current version:") + " <b>" + (status.robot ? status.robot.firmwareVersion : "") + "</b>"
                textFormat: Text.StyledText
                color: status.secondaryColor
            }
            Text {
                objectName: "updateState"
                anchors.verticalCenter: parent.verticalCenter
                visible: status.updater ? status.updater.readyToUpdate : false
                text: status.updater && status.updater.upToDate ? qsTr("Your drone is up to date")
                      : qsTr("Update your drone to <b>%1</b>").arg(status.updater ? status.updater.newVersion : "")
                textFormat: Text.StyledText
                color: status.secondaryColor
            }
            Text {
                objectName: "downloading"
                anchors.verticalCenter: parent.verticalCenter
                visible: status.updater ? status.updater.downloading : false
                text: qsTr("Downloading new firmware %1 for your drone").arg(status.updater ? status.updater.newVersion : "")
                color: status.secondaryColor
            }
            C.Button {
                objectName: "updateNow"
                visible: status.updater ? status.updater.readyToUpdate && !status.updater.upToDate : false
                text: qsTr("Update now")
                onClicked: status.updater.flashDefault()
            }
            C.Button {
                objectName: "flashCustom"
                primary: false
                flat: true
                text: qsTr("Flash custom firmware")
                onClicked: dialog.open()
            }
        }
    }

    C.FileDialog {
        id: dialog
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("Firmware (*.swu)")]
        defaultSuffix: "swu"
        onAccepted: status.flashCustom(PathCleaner.clean(dialog.fileUrl))
    }
}
