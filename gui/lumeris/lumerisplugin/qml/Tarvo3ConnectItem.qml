import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The newer drone model's source: how far the connection of the drone got,
// how to connect it, and the button to its list page once it is ready.
Column {
    id: root
    property Tarvo3FlightImporterModel model
    property VeldraModel veldramodel
    // Read again on every change of the importer's state (`connecting` has
    // no change signal of its own).
    property string statusText
    // A state's own colour, or null for the window text (which follows the
    // palette).
    property var fixedStatusColor: null
    readonly property color statusColor: fixedStatusColor !== null ? fixedStatusColor : palette.windowText
    signal importRequested()
    spacing: 20

    function status() {
        var m = root.model
        if (m && m.connected)
            return {text: qsTr("Ready"), color: "#26CD21"}
        if (m && m.detected)
            return {text: qsTr("Connecting..."), color: "#0094FF"}
        if (m && m.connecting) {
            var text = qsTr("Connected...")
            if (!m.logbookDownloaded)
                text += "\n- " + qsTr("Downloading flight logbook")
            if (!m.avionicsReady)
                text += "\n- " + qsTr("Avionics SD card not detected")
            if (!m.cameraReady)
                text += "\n- " + qsTr("Camera SD card not detected")
            if (!m.obcReady)
                text += "\n- " + qsTr("OBC SSD not detected")
            if (m.obcLoginFailed)
                text += "\n- " + qsTr("Issue accessing OBC SSD")
            return {text: text, color: "#FFFA7C"}
        }
        return {text: qsTr("Not connected"), color: null}
    }

    function refresh() {
        var current = status()
        statusText = current.text
        fixedStatusColor = current.color
    }

    Component.onCompleted: refresh()
    onModelChanged: refresh()
    Connections {
        target: root.model
        function onConnectedChanged() { root.refresh() }
        function onDetectedChanged() { root.refresh() }
        function onConnectionStateChanged() { root.refresh() }
    }

    Row {
        spacing: 20
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("TARVO 3")
            font.pointSize: 24
            font.bold: true
            color: palette.windowText
        }
        Rectangle {
            objectName: "statusFrame"
            anchors.verticalCenter: parent.verticalCenter
            width: statusLabel.implicitWidth + 20
            height: statusLabel.implicitHeight + 10
            radius: 5
            color: "transparent"
            border.width: 2
            border.color: root.statusColor
            Text {
                id: statusLabel
                objectName: "status"
                anchors.centerIn: parent
                text: root.statusText
                color: root.statusColor
            }
        }
    }
    Row {
        width: parent.width
        spacing: 20
        Image {
            width: 240
            height: 135
            fillMode: Image.PreserveAspectFit
            source: "qrc:/images/t3connection.png"
        }
        Column {
            width: parent.width - 260
            spacing: 10
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.StyledText
                text: qsTr("Connect <b>Tarvo 3</b> to your computer")
                font.pointSize: 14
                color: palette.windowText
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("After you plug the drone you will automatically be redirected to the import page to get the data of your drone")
                color: palette.windowText
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("Drone booting may take about 1 minute")
                color: palette.windowText
            }
        }
    }
    C.Separator {
        width: parent.width
        text: qsTr("TIPS TO CONNECT")
    }
    // The four tips share a row as far as the column allows (narrower, with
    // smaller pictures, down to 120 wide), and wrap onto further rows below
    // that.
    Flow {
        id: tips
        width: parent.width
        spacing: 20
        readonly property real tipWidth: Math.max(120, Math.min(200, (width - 3 * spacing) / 4))
        readonly property real iconSize: Math.min(100, tipWidth / 2)
        TipsItem {
            width: tips.tipWidth
            iconSize: tips.iconSize
            source: "qrc:/icons/droneon.png"
            title: qsTr("Check that the drone is powered on")
            subtitle: qsTr("Drone booting may take about 1 minute")
        }
        TipsItem {
            width: tips.tipWidth
            iconSize: tips.iconSize
            source: "qrc:/icons/droneled.png"
            title: qsTr("Drone LED is steady purple")
        }
        TipsItem {
            width: tips.tipWidth
            iconSize: tips.iconSize
            source: "qrc:/icons/usb3.png"
            title: qsTr("Use recommended cable provided with the drone")
            subtitle: qsTr("USB 3 cable required")
            subtitleSource: "qrc:/icons/exclamation.png"
            colorizeSubtitle: false
        }
        TipsItem {
            width: tips.tipWidth
            iconSize: tips.iconSize
            source: "qrc:/icons/sd.png"
            title: qsTr("Check that the Avionics and Camera SD cards are mounted in Windows file explorer")
        }
    }
    C.Button {
        objectName: "importButton"
        text: qsTr("Import Flights")
        source: "qrc:/icons/import-file.png"
        enabled: root.model !== null && root.model.connected
        onClicked: root.importRequested()
    }
}
