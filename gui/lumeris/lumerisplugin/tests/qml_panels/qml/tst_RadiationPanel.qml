import QtQuick
import QtTest
import Lumeris 1.0

// The radiation chart over a flight opened by the real core (a 40 s video)
// whose drone logged 31 s of radiation: 1 to 5 uSv/h in turn.
TestCase {
    id: testCase
    name: "RadiationPanel"
    when: windowShown
    visible: true
    width: 1000
    height: 500

    Component { id: rootModel; VeldraModel {} }
    Component { id: openedFlight; OpenedFlight {} }
    Component {
        id: panel
        RadiationPanel { anchors.fill: parent }
    }

    property var flight: null
    property var model: null

    function radiationRecords() {
        const records = []
        let dose = 0
        for (let i = 0; i <= 30; ++i) {
            const rate = 1 + i % 5
            dose += rate / 3600
            records.push([10 + i, rate, dose])
        }
        return records
    }

    function initTestCase() {
        const fixture = openedFlight.createObject(testCase, { veldramodel: rootModel.createObject(testCase) })
        flight = fixture.open(40, 2, radiationRecords())
        verify(flight)
        model = flight.robot.radiationModel
        tryVerify(function() { return flight.video.duration > 39 }, 10000)
        tryVerify(function() { return model.maxDoseRate === 5 }, 10000)
    }

    function makePanel() {
        const chartPanel = createTemporaryObject(panel, testCase, { flight: flight })
        verify(chartPanel)
        tryVerify(function() { return chartPanel.chart.plotArea.width > 100 })
        return chartPanel
    }

    // Where the chart shows the video time `time` at dose rate `rate`, in
    // the mouse handler's coordinates.
    function pointOf(chartPanel, time, rate) {
        const p = chartPanel.chart.positionOf(time, rate, chartPanel.series)
        return chartPanel.mouseHandler.mapFromItem(chartPanel.chart, p.x, p.y)
    }

    // Moves the mouse onto a point of the handler (from beside it, so the
    // window sees a move).
    function hoverAt(chartPanel, p) {
        mouseMove(chartPanel.mouseHandler, p.x - 5, p.y)
        mouseMove(chartPanel.mouseHandler, p.x, p.y)
    }

    function test_axesAndSeries() {
        const chartPanel = makePanel()
        compare(chartPanel.axisY.labelFormat, "%.0E")
        compare(chartPanel.axisY.base, 10)
        compare(chartPanel.axisX.labelFormat, "%d")
        compare(chartPanel.axisX.tickInterval, model.timeAxisInterval)
        compare(chartPanel.axisX.titleText, "Time [" + model.timeUnit + "]")
        compare(chartPanel.axisY.titleText, "Dose rate [" + model.doseRateUnit + "]")
        compare(chartPanel.series.name, "Dose rate [" + model.doseRateUnit + "]")
        compare(chartPanel.series.color, Qt.color("red"))
        verify(chartPanel.series.useOpenGL)
        compare(chartPanel.series.count, 31)
        fuzzyCompare(chartPanel.series.at(0).x, model.logTimeToVideoTime(10), 1e-9)
        compare(chartPanel.series.at(4).y, 5)
    }

    function test_shortFlightsSpanAMinute() {
        const chartPanel = makePanel()
        fuzzyCompare(model.maxTime - model.minTime, 30, 1e-9)
        // Thirty seconds of data on a minute's axis, from its start.
        fuzzyCompare(chartPanel.axisX.min, model.minTime - 0.6, 1e-9)
        fuzzyCompare(chartPanel.axisX.max, model.minTime + 60.6, 1e-9)
        // A span of 4 uSv/h counts as 10: 1.5 above the highest rate; the
        // logarithmic axis starts at the smallest rate, 1.
        fuzzyCompare(chartPanel.axisY.max, 6.5, 1e-9)
        fuzzyCompare(chartPanel.axisY.min, 1, 1e-9)
    }

    // The commands of the help popup act on the time axis, about the
    // pointer; Ctrl + right click brings the first view back.
    function test_helpCommands_data() {
        return [
            { tag: "wheel away zooms in 1.25", act: "wheelUp", span: 61.2 / 1.25, about: true },
            { tag: "wheel towards zooms out 1.25", act: "wheelDown", span: 61.2 * 1.25, about: true },
            { tag: "middle click zooms in 2", act: "middle", span: 61.2 / 2, about: true },
            { tag: "right click zooms out 2", act: "right", span: 61.2 * 2, about: true },
            { tag: "left drag pans", act: "drag", span: 61.2, shift: true },
        ]
    }
    function test_helpCommands(data) {
        const chartPanel = makePanel()
        const handler = chartPanel.mouseHandler
        const time = model.minTime + 20
        const p = pointOf(chartPanel, time, 2)
        const before = { min: chartPanel.axisX.min, max: chartPanel.axisX.max }
        if (data.act === "wheelUp" || data.act === "wheelDown")
            mouseWheel(handler, p.x, p.y, 0, data.act === "wheelUp" ? 120 : -120)
        else if (data.act === "middle")
            mouseClick(handler, p.x, p.y, Qt.MiddleButton)
        else if (data.act === "right")
            mouseClick(handler, p.x, p.y, Qt.RightButton)
        else if (data.act === "drag") {
            mousePress(handler, p.x, p.y, Qt.LeftButton)
            mouseMove(handler, p.x - 50, p.y, -1, Qt.LeftButton)
            mouseMove(handler, p.x - 100, p.y, -1, Qt.LeftButton)
            mouseRelease(handler, p.x - 100, p.y, Qt.LeftButton)
        }
        fuzzyCompare(chartPanel.axisX.max - chartPanel.axisX.min, data.span, 1e-6)
        if (data.about) {
            // The time under the pointer stays where it was.
            fuzzyCompare((time - chartPanel.axisX.min) / (chartPanel.axisX.max - chartPanel.axisX.min),
                         (time - before.min) / (before.max - before.min), 1e-3)
        }
        if (data.shift) {
            // The content follows the mouse: a drag to the left shows later times.
            verify(chartPanel.axisX.min > before.min + 1, chartPanel.axisX.min + " after " + before.min)
        }
        mouseClick(handler, p.x, p.y, Qt.RightButton, Qt.ControlModifier)
        fuzzyCompare(chartPanel.axisX.min, before.min, 1e-9)
        fuzzyCompare(chartPanel.axisX.max, before.max, 1e-9)
    }

    function test_markers() {
        const chartPanel = makePanel()
        compare(chartPanel.rangeMin.value, flight.robot.radiationSensorMin.value)
        compare(chartPanel.rangeMax.value, flight.robot.radiationSensorMax.value)
        compare(chartPanel.rangeMin.color, Qt.color("#FFB204"))
        compare(chartPanel.rangeMax.color, Qt.color("#FF4631"))
        compare(chartPanel.rangeMin.text, "Range min")
        compare(chartPanel.rangeMax.text, "Range max")
        flight.video.seek(model.minTime + 10)
        tryVerify(function() { return Math.abs(chartPanel.currentTime.value - (model.minTime + 10)) < 0.6 })
        compare(chartPanel.currentTime.text, "Current time [" + model.timeUnit + "]")
    }

    function test_hoverLabel_data() {
        return [
            { tag: "inside", offset: 12, clamp: false },
            { tag: "before the first record", offset: -0.5, clamp: true },
        ]
    }
    function test_hoverLabel(data) {
        const chartPanel = makePanel()
        const time = model.minTime + data.offset
        const p = pointOf(chartPanel, time, 2)
        hoverAt(chartPanel, p)
        tryVerify(function() { return chartPanel.pointLabel.visible })
        const shown = data.clamp ? model.minTime : time
        fuzzyCompare(chartPanel.pointLabel.xValue, shown, 0.2)
        const rate = model.doseRateAtTime(chartPanel.pointLabel.xValue)
        compare(chartPanel.pointLabel.text, chartPanel.pointLabel.xValue.toFixed(0) + " " + model.timeUnit + "\n"
                + rate.toFixed(3) + " " + model.doseRateUnit)
        mouseMove(testCase, 1, 1)
        tryVerify(function() { return !chartPanel.pointLabel.visible })
    }

    function test_clickSeeksTheVideo() {
        const chartPanel = makePanel()
        const time = model.minTime + 20
        const p = pointOf(chartPanel, time, 2)
        mouseClick(chartPanel.mouseHandler, p.x, p.y)
        tryVerify(function() { return Math.abs(flight.video.timePosition - time) < 0.6 })
    }

    function test_rightDragMeasuresTheRange() {
        const chartPanel = makePanel()
        const updates = createTemporaryObject(spy, testCase, { target: chartPanel, signalName: "updated" })
        const later = model.minTime + 25
        const earlier = model.minTime + 5
        const from = pointOf(chartPanel, later, 2)
        const to = pointOf(chartPanel, earlier, 2)
        hoverAt(chartPanel, from)
        tryVerify(function() { return chartPanel.pointLabel.visible })
        mousePress(chartPanel.mouseHandler, from.x, from.y, Qt.RightButton)
        mouseMove(chartPanel.mouseHandler, to.x, to.y, -1, Qt.RightButton)
        verify(chartPanel.rangeSelector.visible)
        verify(!chartPanel.pointLabel.visible)
        fuzzyCompare(chartPanel.rangeSelector.lower, earlier, 0.2)
        fuzzyCompare(chartPanel.rangeSelector.upper, later, 0.2)
        const lower = chartPanel.rangeSelector.lower
        const upper = chartPanel.rangeSelector.upper
        fuzzyCompare(chartPanel.accumulatedDoseRate, model.cumulatedRadiationDose(lower, upper), 1e-12)
        compare(chartPanel.minDoseRate, model.minRadiationDose(lower, upper))
        compare(chartPanel.maxDoseRate, model.maxRadiationDose(lower, upper))
        compare(chartPanel.maxDoseRate, 5)
        verify(updates.count > 0)
        compare(chartPanel.rangeSelector.text,
                "Cml: " + chartPanel.accumulatedDoseRate.toFixed(1) + " " + model.doseUnit + "\n"
                + "Min: " + chartPanel.minDoseRate.toFixed(3) + " " + model.doseRateUnit + "\n"
                + "Max: " + chartPanel.maxDoseRate.toFixed(3) + " " + model.doseRateUnit)
        compare(chartPanel.rangeSelector.lowerText, model.doseRateAtTime(lower).toFixed(1) + " " + model.doseUnit)
        waitForRendering(chartPanel)
        screenshots.save(chartPanel, "radiation_panel_range")
        mouseRelease(chartPanel.mouseHandler, to.x, to.y, Qt.RightButton)
        verify(!chartPanel.rangeSelector.visible)
    }

    function test_snapshotHandles() {
        const chartPanel = makePanel()
        flight.video.seek(model.minTime + 15)
        tryVerify(function() { return Math.abs(flight.currentVideoTimeDouble - (model.minTime + 15)) < 0.6 })
        const before = chartPanel.snapshotHandles.count
        flight.addNewPointOfInterest()
        tryVerify(function() { return chartPanel.snapshotHandles.count === before + 1 })
        const handle = chartPanel.snapshotHandles.itemAt(before)
        compare(handle.color, Qt.color("green"))
        fuzzyCompare(handle.value, flight.currentVideoTimeDouble, 0.6)
        verify(handle.text.endsWith("\n" + model.doseRateAtTime(handle.value).toFixed(1) + " " + model.doseRateUnit), handle.text)
        waitForRendering(chartPanel)
        screenshots.save(chartPanel, "radiation_panel")
    }

    // Points of interest close in time: their labels stack, none over
    // another.
    function test_closeSnapshotLabelsDoNotOverlap() {
        const chartPanel = makePanel()
        const before = chartPanel.snapshotHandles.count
        const earlier = []
        for (let i = 0; i < before; ++i)
            earlier.push(chartPanel.snapshotHandles.itemAt(i).modelData)
        try {
            for (const offset of [5, 5.5, 6]) {
                flight.video.seek(model.minTime + offset)
                tryVerify(function() { return Math.abs(flight.currentVideoTimeDouble - (model.minTime + offset)) < 0.3 })
                const count = chartPanel.snapshotHandles.count
                flight.addNewPointOfInterest()
                tryVerify(function() { return chartPanel.snapshotHandles.count === count + 1 })
            }
            waitForRendering(chartPanel)
            const rects = []
            for (let i = 0; i < chartPanel.snapshotHandles.count; ++i) {
                const label = chartPanel.snapshotHandles.itemAt(i).label
                if (!label.parent.visible)
                    continue
                const at = label.mapToItem(chartPanel, 0, 0)
                rects.push({ x: at.x, y: at.y, width: label.width, height: label.height, text: label.text })
            }
            verify(rects.length >= before + 3)
            for (let a = 0; a < rects.length; ++a) {
                for (let b = a + 1; b < rects.length; ++b) {
                    const p = rects[a]
                    const q = rects[b]
                    const apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y || q.y + q.height <= p.y
                    verify(apart, JSON.stringify(p) + " overlaps " + JSON.stringify(q))
                }
            }
            screenshots.save(chartPanel, "radiation_panel_close_points")
        } finally {
            // The flight is shared by the other tests: the points go again,
            // also when a check failed.
            const added = []
            for (let i = 0; i < chartPanel.snapshotHandles.count; ++i) {
                const snapshot = chartPanel.snapshotHandles.itemAt(i).modelData
                if (earlier.indexOf(snapshot) < 0)
                    added.push(snapshot)
            }
            for (const snapshot of added)
                snapshot.remove()
            tryCompare(chartPanel.snapshotHandles, "count", before)
        }
    }

    function test_helpOpensTheCommands() {
        const chartPanel = makePanel()
        mouseClick(chartPanel.helpButton)
        tryVerify(function() { return chartPanel.interactions.opened })
        compare(chartPanel.interactions.title, "Radiation Chart Commands")
        verify(chartPanel.interactions.model.count > 0)
        chartPanel.interactions.close()
    }

    Component { id: spy; SignalSpy {} }
}
