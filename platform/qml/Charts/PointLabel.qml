import QtQuick

// A dot on the point (xValue, yValue) of the series in `chart` with `text`
// in a box beside it, kept inside the chart.
Item {
    id: point
    property var chart: null
    property var series: null
    property real xValue: 0
    property real yValue: 0
    property string text: ""
    property color color: "#ffffff"
    property color background: "#c0202020"
    readonly property point position: chart ? chart.positionOf(xValue, yValue, series) : Qt.point(0, 0)
    readonly property alias label: label

    x: position.x
    y: position.y
    width: 0
    height: 0

    Rectangle {
        width: 8
        height: 8
        radius: 4
        x: -4
        y: -4
        color: point.color
    }
    Rectangle {
        id: box
        readonly property real chartWidth: point.chart ? point.chart.width : 0
        x: point.x + 8 + width > chartWidth ? -8 - width : 8
        y: point.y - 8 - height < 0 ? 8 : -8 - height
        width: label.implicitWidth + 8
        height: label.implicitHeight + 6
        color: point.background
        radius: 3
        Text {
            id: label
            anchors.centerIn: parent
            text: point.text
            color: point.color
            font.pixelSize: 11
        }
    }
}
