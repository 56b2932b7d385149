import QtQuick

// A point of an annotation that can be dragged: an 18 × 18 grab area centred
// on the handle's own origin. While dragged, `pos` follows the handle's
// place divided by its parent's size.
Item {
    id: root
    property point pos
    readonly property bool dragging: grab.drag.active
    signal clicked()

    function updatePos() {
        if (!parent || parent.width <= 0 || parent.height <= 0)
            return
        const place = Qt.point(x / parent.width, y / parent.height)
        if (place.x !== pos.x || place.y !== pos.y)
            pos = place
    }

    onXChanged: if (grab.drag.active) updatePos()
    onYChanged: if (grab.drag.active) updatePos()

    MouseArea {
        id: grab
        x: -9
        y: -9
        width: 18
        height: 18
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        drag.target: root
        drag.smoothed: false
        onClicked: root.clicked()
    }
}
