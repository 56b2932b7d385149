import QtQuick

// The mouse over the plot area of `chart`, in values of the series' axes:
// a left click gives `valueClicked`, entering or moving without button
// `hovered` (and `hoverEnded` when the mouse leaves), a drag with the right button
// `rangeStarted`, then `rangeChanged` with the two ends in order, and
// `rangeFinished` on release.
MouseArea {
    id: handler
    property var chart: null
    property var series: null
    readonly property bool selecting: rangeStart !== null
    property var rangeStart: null

    signal valueClicked(real x, real y)
    signal hovered(real x, real y)
    signal hoverEnded()
    signal rangeStarted(real x)
    signal rangeChanged(real lower, real upper)
    signal rangeFinished(real lower, real upper)

    function valueAt(mx, my) {
        return chart ? chart.valueAt(mx + x, my + y, series) : Qt.point(mx, my)
    }

    x: chart ? chart.plotArea.x : 0
    y: chart ? chart.plotArea.y : 0
    width: chart ? chart.plotArea.width : 0
    height: chart ? chart.plotArea.height : 0
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    hoverEnabled: true

    onPressed: function(mouse) {
        if (mouse.button === Qt.RightButton) {
            rangeStart = valueAt(mouse.x, mouse.y).x
            rangeStarted(rangeStart)
        }
    }
    onPositionChanged: function(mouse) {
        const value = valueAt(mouse.x, mouse.y)
        if (rangeStart !== null)
            rangeChanged(Math.min(rangeStart, value.x), Math.max(rangeStart, value.x))
        else if (!pressed)
            hovered(value.x, value.y)
    }
    onReleased: function(mouse) {
        if (mouse.button === Qt.RightButton && rangeStart !== null) {
            const end = valueAt(mouse.x, mouse.y).x
            const start = rangeStart
            rangeStart = null
            rangeFinished(Math.min(start, end), Math.max(start, end))
        }
    }
    onClicked: function(mouse) {
        if (mouse.button === Qt.LeftButton) {
            const value = valueAt(mouse.x, mouse.y)
            valueClicked(value.x, value.y)
        }
    }
    onEntered: {
        if (!pressed) {
            const value = valueAt(mouseX, mouseY)
            hovered(value.x, value.y)
        }
    }
    onExited: hoverEnded()
}
