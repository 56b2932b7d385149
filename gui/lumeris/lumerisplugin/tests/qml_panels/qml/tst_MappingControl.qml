import QtQuick
import QtTest
import Lumeris 1.0
import Videodeck 1.0 as VD

// The mapping panel over a flight with a 150 s video, opened by the real
// core; the mapping runs that reach the (test) mapping engine are recorded.
TestCase {
    id: testCase
    name: "MappingControl"
    when: windowShown
    visible: true
    width: 1000
    height: 500

    Component { id: rootModel; VeldraModel {} }
    Component { id: openedFlight; OpenedFlight {} }
    Component {
        id: panel
        MappingControl { anchors.fill: parent; current: true }
    }

    Component {
        id: timelineComponent
        VD.Timeline { y: 400; z: 1; width: 750; height: 100; duration: 150 }
    }

    property var flight: null
    property var root: null

    // Drags a handle of the range bar (now at `now` s) to the time `time`.
    function dragHandle(range, handle, now, time) {
        const from = handle.mapToItem(range, handle.width / 2, handle.height / 2)
        const toX = from.x + range.xOf(time) - range.xOf(now)
        mousePress(range, from.x, from.y)
        mouseMove(range, (from.x + toX) / 2, from.y)
        mouseMove(range, toX, from.y)
        mouseRelease(range, toX, from.y)
    }

    function handleOf(range, name) {
        for (let i = 0; i < range.children.length; ++i) {
            if (range.children[i].objectName === name)
                return range.children[i]
        }
        return null
    }

    function makePanel() {
        root = createTemporaryObject(rootModel, testCase)
        const control = createTemporaryObject(panel, testCase, {
            flightDesc: flight.descriptor, map: flight.map, veldramodel: root, flight: flight })
        verify(control)
        return control
    }

    function initTestCase() {
        const fixture = openedFlight.createObject(testCase, { veldramodel: rootModel.createObject(testCase) })
        flight = fixture.open(150, 2)
        verify(flight)
        tryVerify(function() { return flight.video.duration > 149 }, 10000)
    }

    function init() {
        panelsTest.chooseMappingEnvironment(EnvForMapping.Ready, false)
        panelsTest.clearMappings()
    }

    function cleanup() {
        verify(lumerisTest.runTasks())
        panelsTest.useWorldMappingEnvironment()
        eventRecorder.clear()
    }

    function test_rangeStartsOverTheWholeVideo() {
        const control = makePanel()
        compare(control.startTime, 0)
        fuzzyCompare(control.endTime, flight.video.duration, 0.001)
        verify(control.ready)
        compare(control.mapButton.visible, control.mapButton.mappable)
    }

    function test_startAndEndKeepTheMinimumDuration() {
        const control = makePanel()
        control.endTime = 100
        control.startTime = 120
        compare(control.endTime, 121)
        control.endTime = 50
        compare(control.startTime, 49)
        control.startTime = 30.5
        compare(control.endTime, 50)
    }

    function test_mapFunction_data() {
        return [
            { tag: "whole seconds", start: 10.7, stop: 99.9, mapped: [10, 99] },
            { tag: "stop beyond the duration maps to the duration", start: 5, stop: 400, mapped: [5, 150] },
            { tag: "negative times become 0", start: -3, stop: 20, mapped: [0, 20] },
            { tag: "start after stop is inconsistent", start: 120, stop: 100, mapped: null },
            { tag: "a stop of 0 passes on", start: 120, stop: 0, mapped: [120, 0] },
        ]
    }
    function test_mapFunction(data) {
        const control = makePanel()
        const mapped = control.mapRange(data.start, data.stop)
        compare(mapped, data.mapped !== null)
        compare(control.inconsistentText.visible, data.mapped === null)
        if (data.mapped === null) {
            compare(panelsTest.mappings().length, 0)
            compare(control.inconsistentText.text, "Inconsistant start and stop time.")
        } else {
            compare(panelsTest.mappings(), [[flight.descriptor.uuid, data.mapped[0], data.mapped[1], 1, false, true]])
        }
    }

    function test_mapButtonMapsTheChosenRange() {
        const control = makePanel()
        control.startTime = 12.4
        control.endTime = 1000
        compare(control.mapButton.identifier, "mapping_control_calibrate")
        verify(control.mapButton.visible === control.mapButton.mappable)
        if (control.mapButton.visible)
            mouseClick(control.mapButton)
        else
            control.mapButton.click()
        compare(eventRecorder.last(), { name: "mapping_control_calibrate", value: "" })
        compare(panelsTest.mappings(), [[flight.descriptor.uuid, 12, 150, 1, false, true]])
        verify(!control.inconsistentText.visible)
        screenshots.save(control, "mapping_control")
    }

    function test_rangeBarKeepsASecond() {
        const timeline = createTemporaryObject(timelineComponent, testCase)
        const control = makePanel()
        control.timeline = timeline
        verify(control.rangeBar.visible)
        compare(control.rangeBar.parent, timeline.rangeLayer)
        fuzzyCompare(control.rangeBar.to, 150, 0.01)
        control.startTime = 10
        control.endTime = 50
        compare(control.rangeBar.start, 10)
        compare(control.rangeBar.end, 50)
        dragHandle(control.rangeBar, handleOf(control.rangeBar, "startHandle"), 10, 60)
        compare(control.rangeBar.start, 49)
        compare(control.startTime, 49)
        control.startTime = 20
        control.endTime = 100
        dragHandle(control.rangeBar, handleOf(control.rangeBar, "endHandle"), 100, 10)
        compare(control.rangeBar.end, 21)
        compare(control.endTime, 21)
        dragHandle(control.rangeBar, handleOf(control.rangeBar, "startHandle"), 20, 5)
        fuzzyCompare(control.startTime, 5, 0.5)
        control.current = false
        verify(!control.rangeBar.visible)
        screenshots.save(timeline, "mapping_range_bar")
    }

    function test_timeSettersSetTheRange() {
        const control = makePanel()
        const setters = findSetters(control)
        compare(setters.length, 2)
        flight.video.seek(42)
        tryVerify(function() { return Math.abs(flight.currentVideoTimeDouble - 42) < 0.6 })
        setters[0].useCurrent()
        fuzzyCompare(control.startTime, flight.currentVideoTimeDouble, 0.001)
        setters[1].reset()
        fuzzyCompare(control.endTime, flight.video.duration, 0.001)
        setters[0].reset()
        compare(control.startTime, 0)
        compare(setters[0].title, "Start at")
        compare(setters[1].title, "Stop at")
    }

    function findSetters(item) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.useCurrent !== undefined && child.reset !== undefined && child.title !== undefined)
                found.push(child)
            else
                found = found.concat(findSetters(child))
        }
        return found
    }

    // The set-up road while the environment is not ready.
    function test_setupSection_data() {
        return [
            { tag: "reboot", state: EnvForMapping.RebootRequired, automatic: true, button: "Reboot", enabled: true,
              tooltip: "Reboot required", text: "You need to reboot your computer to finilize the installation process." },
            { tag: "install", state: EnvForMapping.InstallRequired, automatic: true, button: "Install", enabled: true,
              tooltip: "Setup computer for mapping", text: "To get ready for mapping, Lumeris needs to setup your computer." },
            { tag: "update", state: EnvForMapping.KernelUpdateRequired, automatic: true, button: "Update", enabled: true,
              tooltip: "Setup computer for mapping", text: "To get ready for mapping, Lumeris needs to setup your computer." },
            { tag: "installing", state: EnvForMapping.Installing, automatic: true, button: "Install", enabled: false,
              tooltip: "Setup computer for mapping", text: "To get ready for mapping, Lumeris needs to setup your computer." },
            // Here, where the back end cannot run, without a word of Windows
            // and without a button that can never be used.
            { tag: "incompatible", state: EnvForMapping.KernelIncompatible, automatic: true, button: undefined,
              tooltip: "", text: "Mapping needs the maker's mapping back end, which does not run on this computer." },
            { tag: "manual", state: EnvForMapping.InstallRequired, automatic: false, button: "", enabled: true,
              tooltip: "", text: "To get ready for mapping, Lumeris needs to setup your computer." },
        ]
    }
    function test_setupSection(data) {
        panelsTest.chooseMappingEnvironment(data.state, data.automatic)
        const control = makePanel()
        verify(!control.ready)
        verify(!control.mapButton.visible)
        const setupText = findText(control, data.text)
        verify(setupText, data.text)
        verify(setupText.visible)
        verify(setupText.text.indexOf("Windows") < 0)
        const docker = findText(control, "Docker needs to be installed manually.\nThe Docker install instructions can be fund here:")
        verify(docker)
        compare(docker.visible, !data.automatic)
        compare(control.setupButton.visible, data.automatic && data.button !== undefined)
        screenshots.save(control, "mapping_setup_" + data.tag)
        if (!data.automatic) {
            // The link is drawn red, not only said to be.
            const link = findChild(control, "dockerLink")
            const image = grabImage(control)
            const origin = link.mapToItem(control, 0, 0)
            let red = 0
            for (let x = 0; x < link.width; ++x) {
                for (let y = 0; y < link.height; ++y) {
                    const pixel = String(image.pixel(Math.round(origin.x) + x, Math.round(origin.y) + y))
                    if (parseInt(pixel.substring(1, 3), 16) > 180 && parseInt(pixel.substring(3, 5), 16) < 80
                            && parseInt(pixel.substring(5, 7), 16) < 80)
                        ++red
                }
            }
            verify(red > 20, "red pixels in the Docker link: " + red)
        }
        if (!control.setupButton.visible)
            return
        compare(control.setupButton.text, data.button)
        compare(control.setupButton.tooltip, data.tooltip)
        compare(control.setupButton.enabled, data.enabled)
    }

    function test_rebootGoesThroughTheRootModel() {
        panelsTest.chooseMappingEnvironment(EnvForMapping.RebootRequired, true)
        const control = makePanel()
        const before = lumerisTest.shutdownArguments().length
        const setups = panelsTest.environmentSetups()
        mouseClick(control.setupButton)
        compare(lumerisTest.shutdownArguments().length, before + 1)
        compare(lumerisTest.shutdownArguments()[before], "/r /f /t 0")
        compare(eventRecorder.last(), { name: "mapping_control_setup_computer", value: "" })
        compare(panelsTest.environmentSetups(), setups)
    }

    function test_installSetsTheEnvironmentUp() {
        panelsTest.chooseMappingEnvironment(EnvForMapping.InstallRequired, true)
        const control = makePanel()
        const setups = panelsTest.environmentSetups()
        const reboots = lumerisTest.shutdownArguments().length
        mouseClick(control.setupButton)
        compare(panelsTest.environmentSetups(), setups + 1)
        compare(lumerisTest.shutdownArguments().length, reboots)
    }

    function test_environmentBecomingReadyShowsTheMapping() {
        panelsTest.chooseMappingEnvironment(EnvForMapping.Installing, true)
        const control = makePanel()
        verify(!control.ready)
        panelsTest.chooseMappingEnvironment(EnvForMapping.Ready, false)
        verify(control.ready)
        verify(!control.setupButton.visible || !control.setupButton.parent.visible)
    }

    function findText(item, prefix) {
        if (item.text !== undefined && typeof item.text === "string" && item.text.indexOf(prefix) === 0 && item.font !== undefined)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findText(item.children[i], prefix)
            if (found)
                return found
        }
        return null
    }
}
