import QtQuick
import Control 1.0 as C
import Charts 1.0 as Charts
import Viewer 1.0 as V

// The radiation chart of a flight: the dose rate over video time on a
// logarithmic axis, the sensor's range, the current time, the snapshots, a
// hover label, a click that seeks the video, and a right-button drag that
// measures the dose over a time range.
Item {
    id: root
    property var flight: null
    property real accumulatedDoseRate: 0
    property real minDoseRate: 0
    property real maxDoseRate: 0
    readonly property var robot: flight ? flight.robot : null
    readonly property var radiationModel: robot ? robot.radiationModel : null
    readonly property string timeUnit: radiationModel ? radiationModel.timeUnit : ""
    readonly property string doseRateUnit: radiationModel ? radiationModel.doseRateUnit : ""
    readonly property string doseUnit: radiationModel ? radiationModel.doseUnit : ""
    readonly property alias chart: chart
    readonly property alias axisX: axisX
    readonly property alias axisY: axisY
    readonly property alias series: series
    readonly property alias pointLabel: pointLabel
    readonly property alias rangeSelector: selector
    readonly property alias mouseHandler: mouse
    readonly property alias rangeMin: rangeMin
    readonly property alias rangeMax: rangeMax
    readonly property alias currentTime: currentTime
    readonly property alias snapshotHandles: snapshotHandles
    readonly property alias helpButton: help
    readonly property alias interactions: interactions

    signal updated()

    // The dose over the selected range, and its lowest and highest dose rate.
    function updateAccumulatedDoseRate() {
        if (!radiationModel)
            return
        const lower = Math.min(selector.lower, selector.upper)
        const upper = Math.max(selector.lower, selector.upper)
        accumulatedDoseRate = radiationModel.cumulatedRadiationDose(lower, upper)
        minDoseRate = radiationModel.minRadiationDose(lower, upper)
        maxDoseRate = radiationModel.maxRadiationDose(lower, upper)
        updated()
    }

    // The smallest positive dose rate of the data (1 when there is none):
    // the logarithmic axis holds positive values only and starts there.
    function smallestPositiveDoseRate() {
        let smallest = Infinity
        for (let row = 0; radiationModel && row < radiationModel.rowCount(); ++row) {
            const rate = radiationModel.data(radiationModel.index(row, 1))
            if (rate > 0 && rate < smallest)
                smallest = rate
        }
        return isFinite(smallest) ? smallest : 1
    }

    // The whole flight with a margin, at least a minute and ten units wide:
    // a flight shorter than a minute gets a minute from its start.
    function resetView() {
        if (!radiationModel)
            return
        const model = radiationModel
        const timeSpan = Math.max(model.maxTime - model.minTime, 60)
        const doseRateSpan = Math.max(model.maxDoseRate - model.minDoseRate, 10)
        axisX.min = model.minTime - 0.01 * timeSpan
        axisX.max = model.minTime + timeSpan + 0.01 * timeSpan
        axisY.max = model.maxDoseRate + 0.15 * doseRateSpan
        axisY.min = Math.max(model.minDoseRate - 0.15 * doseRateSpan, smallestPositiveDoseRate())
    }

    // The row of each snapshot's label below the current time's label (by
    // the snapshot's index): the first row where it meets no label placed
    // before it, from left to right, so that labels of snapshots close in
    // time stack instead of overlapping.
    property var snapshotLabelRows: []
    function layoutSnapshotLabels() {
        const labels = []
        for (let i = 0; i < snapshotHandles.count; ++i) {
            const handle = snapshotHandles.itemAt(i)
            if (handle && handle.visible)
                labels.push({ index: i, left: handle.x + handle.label.x, right: handle.x + handle.label.x + handle.label.width })
        }
        labels.sort(function(a, b) { return a.left - b.left })
        const rows = []
        const rowEnds = []
        for (const label of labels) {
            let row = 0
            while (row < rowEnds.length && rowEnds[row] + 4 > label.left)
                ++row
            rowEnds[row] = label.right
            rows[label.index] = row
        }
        snapshotLabelRows = rows
    }

    function clampedTime(time) {
        return radiationModel ? Math.min(Math.max(time, radiationModel.minTime), radiationModel.maxTime) : time
    }

    Component.onCompleted: resetView()

    Connections {
        target: root.radiationModel
        function onDoseRateChanged() { root.resetView() }
    }

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    Charts.ChartView {
        id: chart
        anchors.fill: parent
        color: palette.window
        textColor: palette.windowText

        Charts.ValueAxis {
            id: axisX
            textColor: palette.windowText
            tickInterval: root.radiationModel ? root.radiationModel.timeAxisInterval : 10
            titleText: qsTr("Time [%1]").arg(root.timeUnit)
            labelFormat: "%d"
        }
        Charts.LogValueAxis {
            id: axisY
            textColor: palette.windowText
            titleText: qsTr("Dose rate [%1]").arg(root.doseRateUnit)
            labelFormat: "%.0E"
        }
        Charts.ModelLineSeries {
            id: series
            name: qsTr("Dose rate [%1]").arg(root.doseRateUnit)
            color: "red"
            axisX: axisX
            axisY: axisY
            model: root.radiationModel
            xColumn: 0
            yColumn: 1
        }

        Charts.HorizontalMarker {
            id: rangeMin
            chart: chart
            series: series
            color: "#FFB204"
            text: qsTr("Range min")
            value: root.robot ? root.robot.radiationSensorMin.value : 0
        }
        Charts.HorizontalMarker {
            id: rangeMax
            chart: chart
            series: series
            color: "#FF4631"
            text: qsTr("Range max")
            value: root.robot ? root.robot.radiationSensorMax.value : 0
        }
        Repeater {
            id: snapshotHandles
            model: root.flight ? root.flight.snapshots.proxy : null
            delegate: Charts.VerticalMarker {
                id: handle
                required property var modelData
                required property int index
                readonly property real videoTime: modelData && root.radiationModel
                                                  ? root.radiationModel.logTimeToVideoTime(modelData.logTime) : 0
                chart: root.chart
                series: root.series
                color: "green"
                // Under the current time's label, on its own row, in the
                // window's text colour.
                textColor: palette.windowText
                labelY: currentTime.label.y + currentTime.label.height + 4
                        + (root.snapshotLabelRows[index] || 0) * (label.height + 2)
                onPositionChanged: Qt.callLater(root.layoutSnapshotLabels)
                onVisibleChanged: Qt.callLater(root.layoutSnapshotLabels)
                Component.onCompleted: Qt.callLater(root.layoutSnapshotLabels)
                Component.onDestruction: Qt.callLater(root.layoutSnapshotLabels)
                Connections {
                    target: handle.label
                    function onWidthChanged() { Qt.callLater(root.layoutSnapshotLabels) }
                    function onXChanged() { Qt.callLater(root.layoutSnapshotLabels) }
                }
                value: videoTime
                text: (modelData ? modelData.text : "") + "\n" + (root.radiationModel ? root.radiationModel.doseRateAtTime(videoTime) : 0).toFixed(1)
                      + " " + root.doseRateUnit
            }
        }
        Charts.VerticalMarker {
            id: currentTime
            chart: chart
            series: series
            color: palette.windowText
            text: qsTr("Current time [%1]").arg(root.timeUnit)
            value: root.flight ? root.flight.currentVideoTimeDouble : 0
        }
        Charts.RangeSelector {
            id: selector
            chart: chart
            series: series
            color: "blue"
            lower: 20
            upper: 60
            visible: mouse.selecting
            text: qsTr("Cml:") + " " + root.accumulatedDoseRate.toFixed(1) + " " + root.doseUnit + "\n"
                  + qsTr("Min:") + " " + root.minDoseRate.toFixed(3) + " " + root.doseRateUnit + "\n"
                  + qsTr("Max:") + " " + root.maxDoseRate.toFixed(3) + " " + root.doseRateUnit
            lowerText: (root.radiationModel ? root.radiationModel.doseRateAtTime(Math.min(lower, upper)) : 0).toFixed(1)
                       + " " + root.doseUnit
            upperText: (root.radiationModel ? root.radiationModel.doseRateAtTime(Math.max(lower, upper)) : 0).toFixed(1)
                       + " " + root.doseUnit
            onLowerChanged: root.updateAccumulatedDoseRate()
            onUpperChanged: root.updateAccumulatedDoseRate()
        }
        Charts.PointLabel {
            id: pointLabel
            property bool hovering: false
            chart: chart
            series: series
            visible: hovering && !mouse.selecting
            color: palette.windowText
            background: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.85)
            yValue: root.radiationModel ? root.radiationModel.doseRateAtTime(xValue) : 0
            text: xValue.toFixed(0) + " " + root.timeUnit + "\n" + yValue.toFixed(3) + " " + root.doseRateUnit
        }
        Charts.MouseHandler {
            id: mouse
            chart: chart
            series: series
            onValueClicked: function(x) {
                if (root.flight)
                    root.flight.video.seek(x)
            }
            onHovered: function(x) {
                pointLabel.xValue = root.clampedTime(x)
                pointLabel.hovering = true
            }
            onHoverEnded: pointLabel.hovering = false
            onRangeStarted: function(x) {
                selector.lower = x
                selector.upper = x
            }
            onRangeChanged: function(lower, upper) {
                selector.lower = lower
                selector.upper = upper
            }
            // The commands the help lists: the time axis pans and zooms about
            // the pointer; Ctrl + right click restores the whole flight.
            onPanned: function(dx) {
                axisX.min += dx
                axisX.max += dx
            }
            onZoomed: function(factor, x) {
                const min = x - (x - axisX.min) / factor
                const max = x + (axisX.max - x) / factor
                axisX.min = min
                axisX.max = max
            }
            onResetRequested: root.resetView()
        }
    }

    C.ToolButton {
        id: help
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        text: "?"
        onClicked: interactions.open()
        C.ToolTip { text: qsTr("Open a radiation chart interactions description") }
    }

    V.InteractionsDescriptionPopup {
        id: interactions
        title: qsTr("Radiation Chart Commands")
        model: V.RadInteractionsModel {}
    }
}
