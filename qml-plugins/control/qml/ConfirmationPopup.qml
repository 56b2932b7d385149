import QtQuick
import QtQuick.Controls as QQC

// Asks the user to continue or abort.
QQC.Popup {
    id: root
    property string title: qsTr("Confirmation requested")
    property string text: qsTr("Do you want to continue ?")
    signal accepted()
    signal aborted()
    modal: true
    anchors.centerIn: QQC.Overlay.overlay
    padding: 20
    background: Rectangle { color: palette.window; border.color: palette.base; radius: 10 }
    contentItem: Column {
        spacing: 15
        QQC.Label { text: root.title; font.bold: true; color: palette.windowText }
        QQC.Label { text: root.text; color: palette.windowText }
        Row {
            spacing: 10
            Button { text: qsTr("Continue"); onClicked: { root.accepted(); root.close() } }
            Button { text: qsTr("Abort"); primary: false; onClicked: { root.aborted(); root.close() } }
        }
    }
}
