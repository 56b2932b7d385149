import QtQuick
import QtTest
import Charts 1.0

// A chart of the module: x from 0 to 100 (linear), y from 0.1 to 1000
// (logarithmic, so 10 lies half-way up).
Item {
    id: root
    width: 640
    height: 420

    ChartView {
        id: chart
        anchors.fill: parent
        color: "#202020"
        textColor: "#e0e0e0"

        ValueAxis { id: axisX; min: 0; max: 100; tickInterval: 25; titleText: "Time [s]" }
        LogValueAxis { id: axisY; min: 0.1; max: 1000; titleText: "Dose rate [uSv/h]" }
        ModelLineSeries {
            id: series
            name: "Dose rate"
            color: "red"
            axisX: axisX
            axisY: axisY
            model: table
        }

        HorizontalMarker { id: horizontal; chart: chart; series: series; value: 10; color: "#FFB204"; text: "Range min" }
        VerticalMarker { id: vertical; chart: chart; series: series; value: 25; color: "white"; text: "Current time" }
        RangeSelector {
            id: selector
            chart: chart
            series: series
            lower: 60
            upper: 20
            text: "Cml: 1.0"
            lowerText: "low"
            upperText: "high"
        }
        PointLabel { id: pointLabel; chart: chart; series: series; xValue: 50; yValue: 10; text: "50 s\n10.000" }
        MouseHandler { id: mouse; chart: chart; series: series }
    }

    property var table: helper.table([[0, 1], [50, 10], [100, 100]])

    SignalSpy { id: clicks; target: mouse; signalName: "valueClicked" }
    SignalSpy { id: hovers; target: mouse; signalName: "hovered" }
    SignalSpy { id: ranges; target: mouse; signalName: "rangeChanged" }
    SignalSpy { id: finished; target: mouse; signalName: "rangeFinished" }

    TestCase {
        name: "Charts"
        when: windowShown

        // Where the plot area puts the fraction (fx, fy) of its width and
        // height, from its top left corner.
        function plotPoint(fx, fy) {
            return Qt.point(chart.plotArea.x + fx * chart.plotArea.width, chart.plotArea.y + fy * chart.plotArea.height)
        }

        function init() {
            axisX.min = 0
            axisX.max = 100
            tryVerify(function() { return chart.plotArea.width > 100 && chart.plotArea.height > 100 })
            clicks.clear()
            hovers.clear()
            ranges.clear()
            finished.clear()
        }

        function test_seriesFollowsTheModel() {
            compare(series.count, 3)
            compare(series.at(1).x, 50)
            compare(series.at(1).y, 10)
            compare(series.useOpenGL, true)
            helper.appendRow(table, 80, 30)
            compare(series.count, 4)
            compare(series.at(3).y, 30)
            helper.setCell(table, 0, 1, 5)
            compare(series.at(0).y, 5)
        }

        function test_axesLabelFormats() {
            compare(axisY.labelFormat, "%.0E")
            compare(axisY.base, 10)
            compare(axisX.labelFormat, "%d")
        }

        function test_markersSitAtTheirValues_data() {
            return [
                { tag: "log y half-way", item: horizontal, value: 10, fraction: 0.5, vertical: false },
                { tag: "log y a quarter", item: horizontal, value: 100, fraction: 0.25, vertical: false },
                { tag: "linear x a quarter", item: vertical, value: 25, fraction: 0.25, vertical: true },
                { tag: "linear x end", item: vertical, value: 100, fraction: 1, vertical: true },
            ]
        }
        function test_markersSitAtTheirValues(data) {
            data.item.value = data.value
            const expected = data.vertical ? plotPoint(data.fraction, 0).x : plotPoint(0, data.fraction).y
            fuzzyCompare(data.item.position, expected, 1.5)
            verify(data.item.visible)
        }

        function test_markersFollowTheAxesAndHideOutside() {
            vertical.value = 50
            fuzzyCompare(vertical.position, plotPoint(0.5, 0).x, 1.5)
            axisX.max = 200
            fuzzyCompare(vertical.position, plotPoint(0.25, 0).x, 1.5)
            vertical.value = 250
            verify(!vertical.visible)
            horizontal.value = 5000
            verify(!horizontal.visible)
            horizontal.value = 10
            verify(horizontal.visible)
            vertical.value = 25
        }

        function test_rangeSelectorOrdersItsEnds() {
            fuzzyCompare(selector.startX, plotPoint(0.2, 0).x, 1.5)
            fuzzyCompare(selector.endX, plotPoint(0.6, 0).x, 1.5)
            fuzzyCompare(selector.band.width, 0.4 * chart.plotArea.width, 2)
        }

        function test_pointLabelOnItsPoint() {
            const p = plotPoint(0.5, 0.5)
            fuzzyCompare(pointLabel.x, p.x, 1.5)
            fuzzyCompare(pointLabel.y, p.y, 1.5)
            compare(pointLabel.label.text, "50 s\n10.000")
        }

        function test_clickGivesTheValue() {
            const p = mouse.mapFromItem(chart, plotPoint(0.5, 0.5).x, plotPoint(0.5, 0.5).y)
            mouseClick(mouse, p.x, p.y, Qt.LeftButton)
            compare(clicks.count, 1)
            fuzzyCompare(clicks.signalArguments[0][0], 50, 0.5)
            fuzzyCompare(clicks.signalArguments[0][1], 10, 0.5)
            mouseClick(mouse, p.x, p.y, Qt.RightButton)
            compare(clicks.count, 1)
        }

        function test_hoverGivesTheValue() {
            const p = mouse.mapFromItem(chart, plotPoint(0.75, 0.25).x, plotPoint(0.75, 0.25).y)
            mouseMove(mouse, p.x - 10, p.y)
            mouseMove(mouse, p.x, p.y)
            tryVerify(function() { return hovers.count > 0 }, 2000, "containsMouse " + mouse.containsMouse)
            const last = hovers.signalArguments[hovers.count - 1]
            fuzzyCompare(last[0], 75, 0.5)
            fuzzyCompare(last[1], 100, 2)
        }

        function test_rightDragSelectsAnOrderedRange() {
            const from = mouse.mapFromItem(chart, plotPoint(0.75, 0.5).x, plotPoint(0.75, 0.5).y)
            const to = mouse.mapFromItem(chart, plotPoint(0.25, 0.5).x, plotPoint(0.25, 0.5).y)
            mousePress(mouse, from.x, from.y, Qt.RightButton)
            verify(mouse.selecting)
            mouseMove(mouse, (from.x + to.x) / 2, from.y, -1, Qt.RightButton)
            mouseMove(mouse, to.x, to.y, -1, Qt.RightButton)
            mouseRelease(mouse, to.x, to.y, Qt.RightButton)
            verify(!mouse.selecting)
            verify(ranges.count >= 2)
            const last = ranges.signalArguments[ranges.count - 1]
            fuzzyCompare(last[0], 25, 0.5)
            fuzzyCompare(last[1], 75, 0.5)
            compare(finished.count, 1)
            fuzzyCompare(finished.signalArguments[0][0], 25, 0.5)
            fuzzyCompare(finished.signalArguments[0][1], 75, 0.5)
            compare(clicks.count, 0)
        }

        function test_zscreenshot() {
            verify(screenshots.save(chart, "charts_module") !== "")
        }
    }
}
