import QtQuick
import QtQuick.Controls
import Control 1.0 as C

// Says that a drone's update has finished; opens itself when created and is
// closed only by its button.
Popup {
    id: root
    anchors.centerIn: parent
    width: 600
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 20

    Component.onCompleted: open()

    background: Rectangle {
        color: palette.window
        border.color: palette.mid
        radius: 10
    }
    contentItem: Column {
        spacing: 15
        Text {
            text: qsTr("UPDATE FINISHED")
            color: palette.windowText
            font.pointSize: 16
            font.bold: true
        }
        Text {
            width: root.availableWidth
            text: qsTr("Your drone has just finished to be updated. It will now restart. Please wait until your drone restarts, this may take a few minutes")
            wrapMode: Text.WordWrap
            color: palette.windowText
        }
        C.Button {
            objectName: "ok"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("OK")
            onClicked: root.close()
        }
    }
}
