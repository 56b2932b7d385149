import QtQuick

// A drawer rising from the bottom of its parent: `position` runs from
// `closedPosition` (only its top band shows) to `openedPosition` (the share
// of the parent's height it then covers).
Item {
    id: root
    property real openedPosition: 0.5
    property real closedPosition: 0.1
    property bool opened: false
    readonly property real position: opened ? openedPosition : closedPosition
    default property alias content: body.data
    width: parent ? parent.width : 0
    height: parent ? parent.height * openedPosition : 0
    y: parent ? parent.height - parent.height * position : 0
    Behavior on y { NumberAnimation { duration: 150 } }

    function open() { opened = true }
    function close() { opened = false }
    function toggle() { opened = !opened }

    Rectangle { anchors.fill: parent; color: palette.window }
    Item { id: body; anchors.fill: parent }
}
