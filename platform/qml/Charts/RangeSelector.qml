import QtQuick

// A band over the plot area of `chart` between the x values `lower` and
// `upper` of the series (in either order), with `text` inside it (one line
// each) and `lowerText` / `upperText` at its two ends, written in
// `textColor`: by default the chart's own text colour, which reads on the
// chart's plot whatever the application's palette (the band is a light tint
// of `color` over that plot).
Item {
    id: selector
    property var chart: null
    property var series: null
    property real lower: 0
    property real upper: 0
    property color color: "#2060ff"
    property color textColor: chart ? chart.textColor : palette.windowText
    property string text: ""
    property string lowerText: ""
    property string upperText: ""
    // The band's left and right ends in the chart.
    readonly property real startX: chart ? Math.min(chart.xPositionOf(lower, series), chart.xPositionOf(upper, series)) : 0
    readonly property real endX: chart ? Math.max(chart.xPositionOf(lower, series), chart.xPositionOf(upper, series)) : 0
    readonly property alias band: band

    x: chart ? chart.plotArea.x : 0
    y: chart ? chart.plotArea.y : 0
    width: chart ? chart.plotArea.width : 0
    height: chart ? chart.plotArea.height : 0
    clip: true

    Rectangle {
        id: band
        x: Math.max(selector.startX - selector.x, 0)
        width: Math.max(Math.min(selector.endX - selector.x, selector.width) - x, 0)
        height: selector.height
        color: Qt.rgba(selector.color.r, selector.color.g, selector.color.b, 0.2)
        border.color: selector.color
        border.width: 1

        Text {
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            text: selector.text
            color: selector.textColor
            font.pixelSize: 11
            font.bold: true
        }
    }
    Text {
        objectName: "lowerLabel"
        anchors.right: band.left
        anchors.rightMargin: 3
        anchors.bottom: band.bottom
        text: selector.lowerText
        color: selector.textColor
        font.pixelSize: 11
    }
    Text {
        objectName: "upperLabel"
        anchors.left: band.right
        anchors.leftMargin: 3
        anchors.bottom: band.bottom
        text: selector.upperText
        color: selector.textColor
        font.pixelSize: 11
    }
}
