import QtQuick
import QtQuick.Controls as QQC

// A flat icon button of the player's bars; it never takes the keyboard focus,
// so the bars' shortcuts keep working.
QQC.ToolButton {
    id: root
    property string iconName
    property string tooltip
    implicitWidth: 30
    implicitHeight: 30
    padding: 4
    flat: true
    focusPolicy: Qt.NoFocus
    icon.source: iconName ? "qrc:/videodeck/icons/" + iconName + ".png" : ""
    icon.width: width - 2 * padding
    icon.height: height - 2 * padding
    QQC.ToolTip.visible: hovered && tooltip.length > 0
    QQC.ToolTip.text: tooltip
    QQC.ToolTip.delay: 500
}
