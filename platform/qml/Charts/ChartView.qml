import QtQuick
import QtCharts as QC

// A chart without legend, drawn on `color`, whose value/position mapping the
// markers, labels and the mouse handler of this module share. Declare the
// series (and their axes) and the overlay items inside it.
QC.ChartView {
    id: chart

    // The chart's background, also that of the plot area.
    property color color: "#ffffff"
    // The text colour of the axes.
    property color textColor: "#202020"

    // The position along the plot area (0 at its left or bottom edge, 1 at
    // the other) of a value on a linear or logarithmic axis.
    function axisFraction(axis, value) {
        if (!axis)
            return 0
        if (axis.base !== undefined) {
            if (value <= 0 || axis.min <= 0 || axis.max <= axis.min)
                return NaN
            return Math.log(value / axis.min) / Math.log(axis.max / axis.min)
        }
        return axis.max > axis.min ? (value - axis.min) / (axis.max - axis.min) : 0
    }
    // The value at a fraction of the plot area along an axis.
    function axisValue(axis, fraction) {
        if (!axis)
            return 0
        if (axis.base !== undefined)
            return axis.min * Math.pow(axis.max / axis.min, fraction)
        return axis.min + fraction * (axis.max - axis.min)
    }

    // The horizontal position (in the chart) of the x value `x` of the
    // series, and the vertical one of the y value `y`. Read in a binding,
    // they follow the plot area and the axes' ranges.
    function xPositionOf(x, series) {
        const target = series || chart.series(0)
        return chart.plotArea.x + axisFraction(target ? chart.axisX(target) : null, x) * chart.plotArea.width
    }
    function yPositionOf(y, series) {
        const target = series || chart.series(0)
        return chart.plotArea.y + (1 - axisFraction(target ? chart.axisY(target) : null, y)) * chart.plotArea.height
    }
    function positionOf(x, y, series) {
        return Qt.point(xPositionOf(x, series), yPositionOf(y, series))
    }

    // The value on the series' axes under the position (px, py) of the chart.
    function valueAt(px, py, series) {
        const target = series || chart.series(0)
        if (!target || chart.plotArea.width <= 0 || chart.plotArea.height <= 0)
            return Qt.point(0, 0)
        return Qt.point(axisValue(chart.axisX(target), (px - chart.plotArea.x) / chart.plotArea.width),
                        axisValue(chart.axisY(target), 1 - (py - chart.plotArea.y) / chart.plotArea.height))
    }

    legend.visible: false
    antialiasing: true
    backgroundColor: chart.color
    plotAreaColor: chart.color
    backgroundRoundness: 0
    dropShadowEnabled: false
    animationOptions: QC.ChartView.NoAnimation
    margins { left: 4; right: 4; top: 4; bottom: 4 }
}
