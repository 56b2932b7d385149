import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// Offers the firmware update of a drone that just connected with older
// firmware. The application view opens it with `openPopup` and closes it when
// that drone goes away.
LumerisPopup {
    id: root
    // Made by `openPopup` and owned by the QML engine (QML cannot delete an
    // object with a parent): held here, and collected some time after the
    // popup closes and lets it go.
    property var updater: null
    property string newVersion
    property string currentVersion: "0.0.0"
    property bool wasFlashing: false
    property int robotUid: -1
    readonly property bool flashing: updater ? updater.flashing : false

    function openPopup(uid, robotVersion, latestVersion) {
        root.robotUid = uid
        root.currentVersion = robotVersion
        root.newVersion = latestVersion
        root.updater = FirmwareUpdaterModelFactory.create(uid, null)
        root.open()
    }

    onClosed: {
        root.updater = null
        root.wasFlashing = false
    }

    // Closing lets the updater go, which `flashing` depends on: done once the
    // change has been handled.
    function flashEnded() {
        console.log("Flash finished, closing popup")
        root.close()
        window.createPopup("qrc:/qml/UpdateFinishedPopup.qml")
    }

    onFlashingChanged: {
        if (root.wasFlashing && !root.flashing)
            Qt.callLater(root.flashEnded)
        root.wasFlashing = root.flashing
    }

    Text {
        text: qsTr("You connected a drone that needs an update!")
        color: palette.windowText
        font.pointSize: 16
        font.bold: true
    }
    Text {
        objectName: "versions"
        width: 450
        text: qsTr("The last drone you connected is not up to date. You are using version ") + root.currentVersion
              + qsTr(" and version ") + root.newVersion + qsTr(" is now available")
        wrapMode: Text.WordWrap
        color: palette.windowText
    }
    DroneUpdateProgressBar {
        objectName: "progress"
        width: 450
        visible: root.flashing
        updater: root.updater
    }
    Row {
        spacing: 10
        C.Button {
            objectName: "later"
            primary: false
            flat: true
            enabled: !root.flashing
            text: qsTr("Later")
            onClicked: root.close()
        }
        C.Button {
            objectName: "updateDrone"
            enabled: !root.flashing
            text: qsTr("Update my drone now")
            onClicked: if (root.updater) root.updater.flashDefault()
        }
    }
}
