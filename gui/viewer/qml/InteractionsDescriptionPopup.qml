import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Control 1.0 as C

// The mouse and keyboard commands of a view: one row per entry of the
// command list, its alternatives on the left (the controls of one
// alternative from right to left, so a modifier key stands first) and the
// description on the right.
QQC.Popup {
    id: root
    property var model: null
    property alias title: titleText.text
    readonly property int rowWidth: 560

    parent: QQC.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: QQC.Popup.CloseOnEscape | QQC.Popup.CloseOnPressOutside
    padding: 20
    background: Rectangle { color: root.palette.mid }

    contentItem: Column {
        spacing: 0
        C.Text {
            id: titleText
            objectName: "title"
            width: root.rowWidth
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.pointSize: 20
            color: root.palette.windowText
        }
        Rectangle { width: root.rowWidth; height: 1; color: root.palette.windowText; opacity: 0.3 }
        Repeater {
            objectName: "rows"
            model: root.model
            delegate: Column {
                id: entry
                required property var interaction
                required property string description
                RowLayout {
                    width: root.rowWidth
                    Row {
                        objectName: "alternatives"
                        Layout.minimumWidth: root.rowWidth / 3
                        spacing: 15
                        Repeater {
                            model: entry.interaction
                            delegate: Row {
                                id: alternative
                                required property int index
                                required property var control
                                spacing: 15
                                C.Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: qsTr("or")
                                    visible: alternative.index > 0
                                }
                                Row {
                                    objectName: "controls"
                                    layoutDirection: Qt.RightToLeft
                                    Repeater {
                                        model: alternative.control
                                        delegate: Image {
                                            required property string sources
                                            width: 36
                                            height: 36
                                            sourceSize: Qt.size(36, 36)
                                            source: sources
                                        }
                                    }
                                }
                            }
                        }
                    }
                    C.Text {
                        Layout.fillWidth: true
                        text: entry.description
                        font.pointSize: 10
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignLeft
                        Layout.topMargin: 8
                        Layout.bottomMargin: 9
                    }
                }
                Rectangle { width: root.rowWidth; height: 1; color: root.palette.windowText; opacity: 0.3 }
            }
        }
    }
}
