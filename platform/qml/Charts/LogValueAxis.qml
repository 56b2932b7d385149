import QtQuick
import QtCharts as QC

// A base-10 logarithmic axis; only positive values can be shown on it.
QC.LogValueAxis {
    property color textColor: "#b0b0b0"
    base: 10
    labelFormat: "%.0E"
    labelsColor: textColor
    titleBrush: textColor
    gridLineColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.25)
    minorTickCount: 0
}
