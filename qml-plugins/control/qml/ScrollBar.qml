import QtQuick
import QtQuick.Templates as T

// A thin scroll bar with a round handle, shown only while needed.
T.ScrollBar {
    id: root
    // The base colour of the palette the window's items inherit (the bar's
    // own is the style's default whenever a Quick Controls style is loaded).
    property color scrollBarColor: handle.palette.base
    padding: 2
    visible: size < 1.0 && policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    contentItem: Rectangle {
        id: handle
        implicitWidth: root.interactive ? 6 : 2
        implicitHeight: root.interactive ? 6 : 2
        radius: width / 2
        color: root.pressed ? palette.button : root.scrollBarColor
        border.color: palette.mid
    }
}
