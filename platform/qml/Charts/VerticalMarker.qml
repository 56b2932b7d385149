import QtQuick

// A vertical line across the plot area of `chart` at the value `value` of the
// series' x axis, with `text` beside its top end (on its left side when it
// would leave the plot area), `labelY` below the plot area's top, in
// `textColor`. Hidden while the value lies outside the axis range. Not
// interactive.
Item {
    id: marker
    property var chart: null
    property var series: null
    property real value: 0
    property color color: "#ffffff"
    property color textColor: color
    property real labelY: 2
    property string text: ""
    property real lineWidth: 2
    // The line's horizontal position in the chart.
    readonly property real position: chart ? chart.xPositionOf(value, series) : NaN
    readonly property alias label: label

    x: chart ? chart.plotArea.x : 0
    y: chart ? chart.plotArea.y : 0
    width: chart ? chart.plotArea.width : 0
    height: chart ? chart.plotArea.height : 0
    visible: isFinite(position) && position >= x - 0.5 && position <= x + width + 0.5

    Rectangle {
        id: line
        x: marker.position - marker.x - width / 2
        width: marker.lineWidth
        height: marker.height
        color: marker.color
    }
    Text {
        id: label
        readonly property bool onLeft: line.x + 4 + implicitWidth > marker.width
        x: onLeft ? line.x - 4 - implicitWidth : line.x + line.width + 4
        y: marker.labelY
        text: marker.text
        color: marker.textColor
        font.pixelSize: 11
    }
}
