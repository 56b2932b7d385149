import QtQuick

// A time range on a Timeline (`timeline`, which it is drawn on): a bar from
// `start` to `end` (seconds) with a handle at each end, over the track from
// `from` to `to` (0 and the timeline's duration unless set). Dragging a
// handle sets `start` or `end` (held within `from` and `to`, the start never
// past the end) and then emits `startMoved()` or `endMoved()`; writing
// `start` or `end` moves the bar without these signals. Its y and height
// place it on the timeline's height (12 high unless set).
Item {
    id: root
    property var timeline: null
    property real from: 0
    property real to: timeline ? timeline.duration : 0
    property real start: from
    property real end: to
    property color color: "#2F456D"
    property bool plainHandles: false
    property real handleWidth: 8

    signal startMoved()
    signal endMoved()

    // The value at an x of the track (held within from and to).
    function valueAt(trackX) {
        if (width <= 0 || to <= from)
            return from
        return Math.min(to, Math.max(from, from + trackX / width * (to - from)))
    }
    function xOf(value) {
        return to > from ? (value - from) / (to - from) * width : 0
    }

    parent: timeline ? timeline.rangeLayer : null
    x: timeline ? timeline.xAt(from) : 0
    width: timeline ? timeline.xAt(to) - x : 0
    implicitHeight: 12
    z: 10

    Rectangle {
        objectName: "rangeBar"
        x: root.xOf(root.start)
        width: Math.max(0, root.xOf(root.end) - x)
        height: parent.height
        color: root.color
    }

    component Handle: Rectangle {
        id: handle
        required property bool isStart
        readonly property alias pressed: grip.pressed
        x: root.xOf(isStart ? root.start : root.end) - (isStart ? width : 0)
        width: root.handleWidth
        height: root.height
        color: root.plainHandles ? root.color : Qt.lighter(root.color, grip.pressed ? 1.8 : 1.4)
        radius: root.plainHandles ? 0 : 2

        Rectangle {
            visible: !root.plainHandles
            anchors.centerIn: parent
            width: 2
            height: parent.height / 2
            color: root.color
        }
        MouseArea {
            id: grip
            anchors.fill: parent
            anchors.leftMargin: -2
            anchors.rightMargin: -2
            cursorShape: Qt.SizeHorCursor
            preventStealing: true
            // Where the mouse took the handle, from the handle's value.
            property real grabOffset: 0
            onPressed: (mouse) => {
                grabOffset = mapToItem(root, mouse.x, mouse.y).x - root.xOf(handle.isStart ? root.start : root.end)
            }
            onPositionChanged: (mouse) => {
                if (!pressed)
                    return
                const value = root.valueAt(mapToItem(root, mouse.x, mouse.y).x - grabOffset)
                if (handle.isStart) {
                    root.start = Math.min(value, root.end)
                    root.startMoved()
                } else {
                    root.end = Math.max(value, root.start)
                    root.endMoved()
                }
            }
        }
    }
    Handle {
        objectName: "startHandle"
        isStart: true
    }
    Handle {
        objectName: "endHandle"
        isStart: false
    }
}
