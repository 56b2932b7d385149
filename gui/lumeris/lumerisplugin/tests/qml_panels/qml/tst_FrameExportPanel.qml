import QtQuick
import QtTest
import Lumeris 1.0
import Videodeck 1.0 as VD

// The integration panel over a flight with a 12 s video opened by the real
// core; frames exported by the real central object into a folder.
TestCase {
    id: testCase
    name: "FrameExportPanel"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component { id: rootModel; VeldraModel {} }
    Component { id: openedFlight; OpenedFlight {} }
    Component {
        id: panel
        FrameExportPanel { anchors.fill: parent; current: true }
    }

    Component {
        id: timelineComponent
        VD.Timeline { y: 600; z: 1; width: 600; height: 100; duration: 12 }
    }

    property var flight: null
    property var veldramodel: null

    function initTestCase() {
        veldramodel = rootModel.createObject(testCase)
        const fixture = openedFlight.createObject(testCase, { veldramodel: veldramodel })
        flight = fixture.open(12, 10)
        verify(flight)
        tryVerify(function() { return flight.video.duration > 11.9 }, 10000)
    }

    function makePanel() {
        const exportPanel = createTemporaryObject(panel, testCase, { flight: flight, veldramodel: veldramodel })
        verify(exportPanel)
        verify(exportPanel.exporter)
        return exportPanel
    }

    function cleanup() {
        eventRecorder.clear()
    }

    function test_startsOverTheWholeVideo() {
        const exportPanel = makePanel()
        compare(exportPanel.startTime, 0)
        fuzzyCompare(exportPanel.endTime, flight.video.duration, 0.001)
        fuzzyCompare(exportPanel.exporter.endTime, flight.video.duration, 0.001)
        compare(exportPanel.exportFolder, flight.dir + "/frames")
        compare(exportPanel.frequency.realValue, 1)
        compare(exportPanel.exporter.interval, 1)
        verify(exportPanel.projectCheck.checked)
    }

    function test_startAndEndFollowEachOther() {
        const exportPanel = makePanel()
        exportPanel.startTime = 8
        exportPanel.endTime = 5
        compare(exportPanel.startTime, 4)
        compare(exportPanel.exporter.startTime, 4)
        compare(exportPanel.exporter.endTime, 5)
        exportPanel.startTime = 9
        compare(exportPanel.endTime, 10)
        compare(exportPanel.exporter.endTime, 10)
    }

    function test_rangeBarSetsTheRange() {
        const timeline = createTemporaryObject(timelineComponent, testCase)
        const exportPanel = makePanel()
        exportPanel.timeline = timeline
        verify(exportPanel.rangeBar.visible)
        exportPanel.startTime = 2
        exportPanel.endTime = 10
        compare(exportPanel.rangeBar.start, 2)
        compare(exportPanel.rangeBar.end, 10)
        const range = exportPanel.rangeBar
        let handle = null
        for (let i = 0; i < range.children.length; ++i) {
            if (range.children[i].objectName === "endHandle")
                handle = range.children[i]
        }
        const from = handle.mapToItem(range, handle.width / 2, handle.height / 2)
        const toX = from.x + range.xOf(8) - range.xOf(10)
        mousePress(range, from.x, from.y)
        mouseMove(range, (from.x + toX) / 2, from.y)
        mouseMove(range, toX, from.y)
        mouseRelease(range, toX, from.y)
        fuzzyCompare(exportPanel.endTime, 8, 0.1)
        fuzzyCompare(exportPanel.exporter.endTime, exportPanel.endTime, 1e-9)
        exportPanel.current = false
        verify(!exportPanel.rangeBar.visible)
    }

    function test_frequency_data() {
        return [
            { tag: "2 FPS over 10 s", start: 0, end: 10, fps: 2, shown: 2, frames: "20 frames total", interval: 0.5 },
            { tag: "fractions dropped", start: 1, end: 4.5, fps: 3, shown: 3, frames: "10 frames total", interval: 1 / 3 },
            { tag: "at most 25", start: 0, end: 2, fps: 40, shown: 25, frames: "50 frames total", interval: 0.04 },
            { tag: "at least 0.1", start: 0, end: 10, fps: 0.01, shown: 0.1, frames: "1 frames total", interval: 10 },
        ]
    }
    function test_frequency(data) {
        const exportPanel = makePanel()
        exportPanel.startTime = data.start
        exportPanel.endTime = data.end
        exportPanel.frequency.realValue = data.fps
        fuzzyCompare(exportPanel.frequency.realValue, data.shown, 1e-9)
        compare(exportPanel.framesText.text, data.frames)
        fuzzyCompare(exportPanel.exporter.interval, data.interval, 1e-9)
    }

    function test_projectOptions() {
        const exportPanel = makePanel()
        verify(exportPanel.templateCombo.visible)
        compare(exportPanel.templateCombo.count, 2)
        exportPanel.projectCheck.checked = false
        verify(!exportPanel.templateCombo.visible)
    }

    function test_browseSetsTheCleanedFolder() {
        const exportPanel = makePanel()
        exportPanel.browseItem.manualClick = true
        mouseClick(exportPanel.browseItem)
        compare(eventRecorder.last(), { name: "export_frame_browse", value: "" })
        exportPanel.browseItem.accepted("file:///tmp/some%20where")
        compare(exportPanel.exportFolder, "/tmp/some where")
    }

    function test_exportsFramesThroughTheCore() {
        const exportPanel = makePanel()
        const folder = lumerisTest.rootFolder + "/exported frames"
        exportPanel.exportFolder = folder
        exportPanel.startTime = 0
        exportPanel.endTime = 10
        exportPanel.frequency.realValue = 2
        exportPanel.projectCheck.checked = false
        exportPanel.exportButton.forceActiveFocus()
        mouseClick(exportPanel.exportButton)
        compare(eventRecorder.last(), { name: "export_frame_start", value: "" })
        compare(exportPanel.exporter.outputDirectory, folder)
        compare(exportPanel.exporter.exportPix4dProject, false)
        verify(lumerisTest.runTasks())
        compare(exportPanel.framesText.text, "20 frames total")
        // As many as the panel says: 0, 0.5, ... 9.5 s.
        const files = panelsTest.identifyFolder(folder).filter(function(line) { return line.indexOf(".jpg ") > 0 })
        compare(files.length, 20, files.join("\n"))
        for (let i = 0; i < files.length; ++i)
            verify(files[i].endsWith(" JPEG 160x90"), files[i])
        compare(panelsTest.lastNotification(), "Frame export finished: ")
        screenshots.save(exportPanel, "frame_export_panel")
    }

    // The panel as it opens, over the whole video with its project: the
    // frames it counts are written, with the project, and the export
    // succeeds. An older model's flight, whose log gives no video offset,
    // is exported at the times its player shows.
    function test_exportsTheWholeVideoAsCounted_data() {
        return [ { tag: "newer model", older: false }, { tag: "older model", older: true } ]
    }
    function test_exportsTheWholeVideoAsCounted(data) {
        const fixture = openedFlight.createObject(testCase, { veldramodel: veldramodel })
        const shown = fixture.open(5, 10, null, data.older)
        verify(shown)
        tryVerify(function() { return shown.video.duration > 4.9 }, 10000)
        const exportPanel = createTemporaryObject(panel, testCase, { flight: shown, veldramodel: veldramodel })
        verify(exportPanel.exporter)
        const folder = lumerisTest.rootFolder + "/whole-" + data.tag
        exportPanel.exportFolder = folder
        // One a second, from 0 to the player's duration.
        const total = exportPanel.framesTotal
        compare(total, Math.floor(shown.video.duration + 1e-6))
        compare(exportPanel.framesText.text, total + " frames total")
        verify(exportPanel.exportButton.enabled)
        mouseClick(exportPanel.exportButton)
        verify(lumerisTest.runTasks())
        compare(panelsTest.lastNotification(), "Frame export finished: ")
        const files = panelsTest.identifyFolder(folder)
        const frames = files.filter(function(line) { return line.indexOf(".jpg ") > 0 })
        compare(frames.length, total, files.join("\n"))
        verify(files.some(function(line) { return line.indexOf(".p4d") > 0 }), files.join("\n"))
        verify(frames[0].indexOf("-0.jpg ") > 0, frames.join("\n"))

        exportPanel.endTime = 0
        compare(exportPanel.framesText.text, "0 frames total")
        verify(!exportPanel.exportButton.enabled)
        fixture.destroy()
    }

    function test_templateChoiceReachesTheExporter_data() {
        return [ { tag: "fast", index: 0, fast: true }, { tag: "robust", index: 1, fast: false } ]
    }
    function test_templateChoiceReachesTheExporter(data) {
        const exportPanel = makePanel()
        exportPanel.exportFolder = lumerisTest.rootFolder + "/template-" + data.tag
        exportPanel.startTime = 0
        exportPanel.endTime = 1
        exportPanel.templateCombo.currentIndex = data.index
        exportPanel.templatesCheck.checked = true
        exportPanel.exportFrames()
        compare(exportPanel.exporter.photogramexportFast, data.fast)
        compare(exportPanel.exporter.exportPix4dTemplates, true)
        compare(exportPanel.exporter.exportPix4dProject, true)
        verify(lumerisTest.runTasks())
    }

    function test_lidarExportGoesToTheCore() {
        const exportPanel = makePanel()
        verify(!exportPanel.lidarExportButton.enabled)
        exportPanel.lidarFolder.text = lumerisTest.rootFolder + "/varaziv"
        verify(exportPanel.lidarExportButton.enabled)
        // Finished tasks leave the list after a delay, so the rows are
        // watched as they come rather than counted.
        const tasks = veldramodel.tasks.tasks.model
        const added = []
        const onInserted = function(parent, first, last) {
            for (let row = first; row <= last; ++row)
                added.push(tasks.data(tasks.index(row, 0), Qt.UserRole + 1).title)
        }
        tasks.rowsInserted.connect(onInserted)
        exportPanel.lidarExportButton.click()
        const ran = lumerisTest.runTasks()
        tasks.rowsInserted.disconnect(onInserted)
        verify(ran)
        compare(added, ["Exporting data for Varaziv Connect..."])
    }

    function test_helpTogglesItsDetails() {
        const exportPanel = makePanel()
        verify(exportPanel.helpLink.text.indexOf(">more<") > 0)
        exportPanel.helpLink.linkActivated("toggle")
        verify(exportPanel.helpLink.text.indexOf(">less<") > 0)
    }
}
