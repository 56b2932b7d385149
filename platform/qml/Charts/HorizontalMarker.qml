import QtQuick

// A horizontal line across the plot area of `chart` at the value `value` of
// the series' y axis, with `text` above its right end. Hidden while the
// value lies outside the axis range.
Item {
    id: marker
    property var chart: null
    property var series: null
    property real value: 0
    property color color: "#ff0000"
    property string text: ""
    // The line's vertical position in the chart.
    readonly property real position: chart ? chart.yPositionOf(value, series) : NaN

    x: chart ? chart.plotArea.x : 0
    y: chart ? chart.plotArea.y : 0
    width: chart ? chart.plotArea.width : 0
    height: chart ? chart.plotArea.height : 0
    visible: isFinite(position) && position >= y - 0.5 && position <= y + height + 0.5

    Rectangle {
        id: line
        y: marker.position - marker.y - height / 2
        width: marker.width
        height: 2
        color: marker.color
    }
    Text {
        anchors.right: line.right
        anchors.rightMargin: 4
        anchors.bottom: line.top
        text: marker.text
        color: marker.color
        font.pixelSize: 11
    }
}
