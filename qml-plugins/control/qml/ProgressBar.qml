import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl as MaterialImpl

// A 16 high progress bar with an optional row of texts above it;
// indeterminate when `to` is 0.
Item {
    id: root
    property alias value: bar.value
    property alias from: bar.from
    property alias to: bar.to
    readonly property alias position: bar.position
    property string leftText
    property string rightText
    implicitWidth: 200
    implicitHeight: column.implicitHeight

    Column {
    id: column
    width: parent.width
    spacing: 2
    Item {
        width: parent.width
        height: Math.max(left.implicitHeight, right.implicitHeight)
        visible: root.leftText !== "" || root.rightText !== ""
        Text { id: left; text: root.leftText; font.pointSize: 10; color: palette.windowText }
        Text { id: right; anchors.right: parent.right; text: root.rightText; font.pointSize: 8; color: Qt.lighter(palette.windowText, 0.7) }
    }
    T.ProgressBar {
        id: bar
        width: parent.width
        height: 16
        indeterminate: to === 0
        contentItem: MaterialImpl.ProgressBarImpl {
            implicitHeight: 16
            scale: bar.mirrored ? -1 : 1
            color: palette.button
            progress: bar.position
            indeterminate: bar.visible && bar.indeterminate
        }
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 16
            color: Qt.lighter(palette.mid, 0.9)
            border.width: 1
            border.color: palette.windowText
        }
    }
    }
}
