import QtQuick

// A drawer as high as its parent, rising from the parent's bottom edge. The
// share of its height that shows is `closedPosition` while closed (a band
// for its tabs, say) and `openedPosition` once `open()` was called; the grip
// above its top edge opens and closes it. It starts closed. Opening and
// closing slide it (`openness` runs from 0, closed, to 1, opened); a new
// size of the parent moves it at once, so it never sweeps over the page
// while the page is laid out. Its content is laid out in the part that
// shows once opened (from its top edge), so nothing of it lies below the
// parent's bottom edge.
Item {
    id: root
    property real openedPosition: 0.5
    property real closedPosition: 0.1
    default property alias content: body.data
    readonly property alias openness: drawer.openness
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    y: parent ? parent.height - height * (closedPosition + (openedPosition - closedPosition) * drawer.openness) : 0

    function open() { drawer.opened = true }

    QtObject {
        id: drawer
        property bool opened: false
        property real openness: opened ? 1 : 0
        Behavior on openness { NumberAnimation { duration: 150 } }
    }
    Rectangle { anchors.fill: parent; color: palette.window }
    Item {
        id: body
        width: parent.width
        height: parent.height * root.openedPosition
    }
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
