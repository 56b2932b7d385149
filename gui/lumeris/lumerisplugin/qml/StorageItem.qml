import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// One storage of a drone: its size, what is free, and the buttons that empty
// it ("EMPTY STORAGE" after a confirmation; "DELETE DEBUG DATA" at once, where
// debug clearing is available).
Box {
    id: root
    property StorageModel model: null
    property bool clearDebugAvailable: false
    readonly property bool accessible: model ? model.accessible : false
    readonly property string totalText: model ? model.total.text + " " + model.total.unit : ""

    Column {
        width: 120
        spacing: 4
        C.ColorizedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 60
            source: root.icon
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.totalText
            color: palette.windowText
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Full storage")
            color: palette.windowText
            font.pointSize: 8
        }
    }
    Column {
        width: root.width - 2 * root.contentMargin - 130
        spacing: 6
        Text {
            text: root.title
            textFormat: Text.StyledText
            color: palette.windowText
        }
        Text {
            objectName: "availableText"
            text: (root.model ? root.model.available.text + " " + root.model.available.unit : "") + " "
                  + qsTr("available of") + " " + root.totalText
            color: palette.windowText
        }
        C.ProgressBar {
            objectName: "usedBar"
            width: parent.width
            from: 0
            to: root.model ? root.model.total.value : 0
            value: root.model ? root.model.total.value - root.model.available.value : 0
        }
        Row {
            spacing: 10
            C.Button {
                objectName: "emptyStorage"
                text: qsTr("EMPTY STORAGE")
                primary: false
                enabled: root.accessible
                tooltip: root.accessible ? "" : [
                    qsTr("Storage is not accessible"),
                    qsTr("Troubleshooting:"),
                    qsTr("- Please wait a while for the system to mount the storage"),
                    qsTr("- Ensure to use a proper USB3 cable"),
                    qsTr("- Try to unplug and replug the USB3 cable"),
                    qsTr("- Try to restart the drone and Lumeris"),
                    qsTr("- As a  last resort, try to restart your computer"),
                    qsTr("CAUTION: Do not rename SD cards partitions")
                ].join("\n")
                onClicked: confirmation.open()
            }
            C.Button {
                objectName: "deleteDebugData"
                text: qsTr("DELETE DEBUG DATA")
                primary: false
                visible: root.clearDebugAvailable
                enabled: root.accessible
                onClicked: if (root.model) root.model.clearDebug()
            }
        }
    }

    C.ConfirmationPopup {
        id: confirmation
        objectName: "clearConfirmation"
        title: qsTr("Clear storage ?")
        text: qsTr("WARNING: All the data on this storage will be permanently deleted.\nDo you want to continue?")
        onAccepted: {
            console.log("Clearing storage...")
            if (root.model)
                root.model.clear()
        }
    }
}
