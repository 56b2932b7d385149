import QtQuick

// The mouse over the plot area of `chart`, in values of the series' axes:
// - a left click gives `valueClicked`; a left drag `panned` with the x
//   distance moved since the last move (positive when the content moves to
//   the left, so adding it to the axis range follows the mouse);
// - entering or moving without button `hovered` (and `hoverEnded` when the
//   mouse leaves);
// - a drag with the right button `rangeStarted`, then `rangeChanged` with the
//   two ends in order, and `rangeFinished` on release; a right click without
//   drag `zoomed(0.5, x)`, with Ctrl held `resetRequested` instead;
// - a middle click `zoomed(2, x)`; each wheel notch `zoomed(1.25, x)` away
//   from the user (1 / 1.25 towards), x being the value under the pointer.
MouseArea {
    id: handler
    property var chart: null
    property var series: null
    readonly property bool selecting: rangeStart !== null
    property var rangeStart: null
    // The press that may become a drag: where it started and the last
    // position a pan was given for.
    property point pressPoint: Qt.point(0, 0)
    property real lastPanX: 0
    property bool dragged: false
    readonly property real dragDistance: 4

    signal valueClicked(real x, real y)
    signal hovered(real x, real y)
    signal hoverEnded()
    signal rangeStarted(real x)
    signal rangeChanged(real lower, real upper)
    signal rangeFinished(real lower, real upper)
    signal panned(real dx)
    signal zoomed(real factor, real x)
    signal resetRequested()

    function valueAt(mx, my) {
        return chart ? chart.valueAt(mx + x, my + y, series) : Qt.point(mx, my)
    }

    x: chart ? chart.plotArea.x : 0
    y: chart ? chart.plotArea.y : 0
    width: chart ? chart.plotArea.width : 0
    height: chart ? chart.plotArea.height : 0
    acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
    hoverEnabled: true

    onPressed: function(mouse) {
        pressPoint = Qt.point(mouse.x, mouse.y)
        lastPanX = mouse.x
        dragged = false
        if (mouse.button === Qt.RightButton && !(mouse.modifiers & Qt.ControlModifier)) {
            rangeStart = valueAt(mouse.x, mouse.y).x
            rangeStarted(rangeStart)
        }
    }
    onPositionChanged: function(mouse) {
        const value = valueAt(mouse.x, mouse.y)
        if (pressed && !dragged)
            dragged = Math.abs(mouse.x - pressPoint.x) > dragDistance || Math.abs(mouse.y - pressPoint.y) > dragDistance
        if (rangeStart !== null) {
            rangeChanged(Math.min(rangeStart, value.x), Math.max(rangeStart, value.x))
        } else if (pressed && (pressedButtons & Qt.LeftButton)) {
            if (dragged) {
                panned(valueAt(lastPanX, mouse.y).x - value.x)
                lastPanX = mouse.x
            }
        } else if (!pressed) {
            hovered(value.x, value.y)
        }
    }
    onReleased: function(mouse) {
        if (mouse.button !== Qt.RightButton)
            return
        if (rangeStart !== null) {
            const end = valueAt(mouse.x, mouse.y).x
            const start = rangeStart
            const wasDragged = dragged
            rangeStart = null
            if (wasDragged)
                rangeFinished(Math.min(start, end), Math.max(start, end))
            else
                zoomed(0.5, valueAt(mouse.x, mouse.y).x)
        } else if (mouse.modifiers & Qt.ControlModifier) {
            resetRequested()
        }
    }
    onClicked: function(mouse) {
        if (dragged)
            return
        const value = valueAt(mouse.x, mouse.y)
        if (mouse.button === Qt.LeftButton)
            valueClicked(value.x, value.y)
        else if (mouse.button === Qt.MiddleButton)
            zoomed(2, value.x)
    }
    onWheel: function(wheel) {
        const notches = wheel.angleDelta.y / 120
        if (notches !== 0)
            zoomed(Math.pow(1.25, notches), valueAt(wheel.x, wheel.y).x)
    }
    onEntered: {
        if (!pressed) {
            const value = valueAt(mouseX, mouseY)
            hovered(value.x, value.y)
        }
    }
    onExited: hoverEnded()
}
