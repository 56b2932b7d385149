import QtQuick
import QtQuick.Controls as QQC

// A flat icon button of the player's bars; it never takes the keyboard focus,
// so the bars' shortcuts keep working. Its icon is tinted in the palette's
// text colour and hovering tints its background, so it reads on either
// palette; disabled, it is dimmed once.
QQC.ToolButton {
    id: root
    property string iconName
    property string tooltip
    implicitWidth: 30
    implicitHeight: 30
    padding: 4
    flat: true
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.5
    icon.source: iconName ? "qrc:/videodeck/icons/" + iconName + ".png" : ""
    // The palette of the item it sits in: a Quick Controls button's own
    // palette may keep the style's colours.
    readonly property var colors: parent ? parent.palette : palette
    // Over a picture (full screen), the player gives its own.
    property color iconColor: colors.windowText
    icon.color: iconColor
    icon.width: width - 2 * padding
    icon.height: height - 2 * padding
    background: Rectangle {
        radius: 3
        color: Qt.rgba(root.iconColor.r, root.iconColor.g, root.iconColor.b, root.down ? 0.2 : root.hovered ? 0.1 : 0)
    }
    QQC.ToolTip.visible: hovered && tooltip.length > 0
    QQC.ToolTip.text: tooltip
    QQC.ToolTip.delay: 500
}
