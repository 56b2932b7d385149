import QtQuick
import Control 1.0 as C

// One content tag of a flight: a rounded label with an icon and an optional
// text, explained by a tool tip.
Rectangle {
    id: root
    property alias source: label.source
    property alias text: label.text
    property bool colorize: true
    property string tooltip
    readonly property bool hovered: hover.hovered

    height: 40
    implicitWidth: label.implicitWidth + 20
    width: implicitWidth
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: palette.mid

    HoverHandler { id: hover }
    C.IconLabel {
        id: label
        anchors.centerIn: parent
        height: 24
        colorize: root.colorize
    }
    // Made while hovered only: a grid of tiles holds many tags, and a tool
    // tip is a pop-up of its own.
    Loader {
        active: root.hovered && root.tooltip !== ""
        sourceComponent: Item {
            C.ToolTip { target: root; delay: 1000; text: root.tooltip }
        }
    }
}
