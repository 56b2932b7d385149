import QtQuick
import QtCharts as QC

// A linear axis with ticks every `tickInterval` from the first whole multiple
// of it, its labels and title in the text colour.
QC.ValueAxis {
    property color textColor: "#b0b0b0"
    tickType: QC.ValueAxis.TicksDynamic
    tickAnchor: 0
    tickInterval: 10
    labelFormat: "%d"
    labelsColor: textColor
    titleBrush: textColor
    gridLineColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.25)
    minorGridVisible: false
}
