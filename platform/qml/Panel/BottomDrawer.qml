import QtQuick

// A drawer as high as its parent, rising from the parent's bottom edge. The
// share of its height that shows is `closedPosition` while closed (a band
// for its tabs, say) and `openedPosition` once `open()` was called; the grip
// above its top edge opens and closes it. It starts closed.
Item {
    id: root
    property real openedPosition: 0.5
    property real closedPosition: 0.1
    default property alias content: body.data
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    y: parent ? parent.height - height * (drawer.opened ? openedPosition : closedPosition) : 0
    Behavior on y { NumberAnimation { duration: 150 } }

    function open() { drawer.opened = true }

    QtObject {
        id: drawer
        property bool opened: false
    }
    Rectangle { anchors.fill: parent; color: palette.window }
    Item { id: body; anchors.fill: parent }
    Rectangle {
        objectName: "grip"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.top
        width: 48; height: 10
        radius: 3
        color: palette.mid
        Rectangle { anchors.centerIn: parent; width: 24; height: 2; color: palette.windowText; opacity: 0.6 }
        TapHandler { onTapped: drawer.opened = !drawer.opened }
    }
}
