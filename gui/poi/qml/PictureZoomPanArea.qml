import QtQuick

// Zooms and pans a snapshot picture with the mouse. The wheel zooms about
// the pointer (a burst of steps within 500 ms makes one zoom), a double
// click zooms in (left) or out (right), a drag pans. `dragTarget` previews
// each move at once; the picture model then gets the new view.
MouseArea {
    id: root
    property QtObject picture
    property bool dragging: false
    property point dragStart
    property Item dragTarget
    property real zoomFactor: 1
    property point zoomCenter
    signal zoomNow()

    acceptedButtons: Qt.LeftButton | Qt.RightButton

    // Zooms by `factor` keeping the picture point under `p` (in the area's
    // coordinates) where it is.
    function zoom(p, factor) {
        if (!picture || width <= 0 || height <= 0)
            return
        const mx = p.x / width
        const my = p.y / height
        picture.setZoom(picture.zoom * factor, Qt.point(mx + (0.5 - mx) / factor, my + (0.5 - my) / factor))
    }
    // Moves the view so that the picture follows the pointer by `diff`.
    function pan(diff) {
        if (!picture || width <= 0 || height <= 0)
            return
        picture.setZoom(picture.zoom, Qt.point(0.5 - diff.x / width, 0.5 - diff.y / height))
    }

    onWheel: (wheel) => {
        const factor = wheel.angleDelta.y > 0 ? 1.5 : 0.66
        zoomCenter = Qt.point(wheel.x, wheel.y)
        zoomFactor *= factor
        if (picture && picture.zoom > 0 && picture.zoom * zoomFactor < 1)
            zoomFactor = 1 / picture.zoom
        if (dragTarget) {
            dragTarget.scale = zoomFactor
            dragTarget.x = -(1 - zoomFactor) * (width / 2 - zoomCenter.x)
            dragTarget.y = -(1 - zoomFactor) * (height / 2 - zoomCenter.y)
        }
        zoomTimer.restart()
    }
    onDoubleClicked: (mouse) => {
        forceActiveFocus()
        zoom(Qt.point(mouse.x, mouse.y), mouse.button === Qt.RightButton ? 0.66 : 1.5)
    }
    onPressed: (mouse) => {
        forceActiveFocus()
        dragStart = Qt.point(mouse.x, mouse.y)
        dragging = true
    }
    onPositionChanged: (mouse) => {
        forceActiveFocus()
        if (dragging && dragTarget) {
            dragTarget.x = mouse.x - dragStart.x
            dragTarget.y = mouse.y - dragStart.y
        }
    }
    onReleased: (mouse) => {
        forceActiveFocus()
        if (!dragging)
            return
        dragging = false
        pan(Qt.point(mouse.x - dragStart.x, mouse.y - dragStart.y))
    }

    Timer {
        id: zoomTimer
        interval: 500
        onTriggered: {
            root.zoom(root.zoomCenter, root.zoomFactor)
            root.zoomNow()
            root.zoomFactor = 1
        }
    }
}
