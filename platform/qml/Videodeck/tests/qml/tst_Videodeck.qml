import QtQuick
import QtQuick.Controls as QQC
import QtTest
import Videodeck 1.0 as V

// The Videodeck module over a real video model and ffmpeg's fixture video
// (3 s at 10 frames per second, 160 x 120).
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: playerComponent
        V.FlightVideoPlayer {}
    }
    Component {
        id: barComponent
        V.VideoControlBar {
            width: 600
            // Stands in for a screen's own button, its text coloured as the
            // screens colour theirs.
            Text {
                objectName: "extra"
                text: "Extra"
                color: palette.windowText
            }
        }
    }
    Component {
        id: timelineComponent
        V.Timeline {
            width: 500
            duration: 100
        }
    }
    Component {
        id: childElements
        V.Timeline {
            width: 500
            duration: 100
            V.TimelineElement {
                objectName: "first"
                time: 25
                width: 40
                height: parent ? parent.height : 0
            }
            V.TimelineElement {
                objectName: "second"
                time: 75
                width: 40
            }
        }
    }
    Component {
        id: modelElements
        V.Timeline {
            width: 500
            duration: 100
            model: [10, 20, 30]
            delegate: V.TimelineElement {
                required property var modelData
                objectName: "made"
                width: 20
                time: modelData
            }
        }
    }
    Component {
        id: menuComponent
        QQC.Menu {
            QQC.MenuItem { text: "Create POI here" }
        }
    }
    Component {
        id: rangeComponent
        V.RangeBar {
            y: 26
            height: 12
            plainHandles: true
        }
    }
    Component {
        id: zoomComponent
        V.ZoomItem {
            width: 300
            maxZoom: 10
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function makeVideo() {
        if (videoHelper.error !== "")
            throw new Error(videoHelper.error)
        return videoHelper.makeVideo()
    }

    TestCase {
        name: "Player"
        when: windowShown

        function test_enumerations() {
            compare(V.VideoModel.Pause, 0)
            compare(V.VideoModel.Play, 1)
            compare(V.VideoModel.RgbOnly, 1)
            compare(V.VideoModel.Both, 3)
            compare(V.VideoModel.IronBow, 0)
            compare(V.VideoModel.RainBow, 1)
            compare(V.VideoModel.GreyScale, 2)
        }

        function test_picturePlacement_data() {
            return [
                { tag: "same aspect", width: 320, height: 240, rect: Qt.rect(0, 0, 320, 240) },
                { tag: "wider", width: 400, height: 240, rect: Qt.rect(40, 0, 320, 240) },
                { tag: "taller", width: 160, height: 300, rect: Qt.rect(0, 90, 160, 120) },
            ]
        }
        function test_picturePlacement(data) {
            const player = createTemporaryObject(playerComponent, root,
                                                 { width: data.width, height: data.height, model: makeVideo() })
            tryCompare(player, "frameSize", Qt.size(160, 120))
            compare(player.implicitWidth, 160)
            compare(player.pictureRect, data.rect)
        }

        // The picture is decoded off the GUI thread: the item says when one
        // is on its way, and shows it once it is ready.
        function frameOf(player) {
            return findChild(player, "videoFrame")
        }

        // A hidden player takes (and so decodes) no picture until it is shown.
        function test_hiddenPlayerTakesNoPicture() {
            const holder = createTemporaryQmlObject("import QtQuick; Item { visible: false }", root)
            const player = createTemporaryObject(playerComponent, holder,
                                                 { width: 320, height: 240, model: makeVideo() })
            wait(100)
            compare(player.frameSize, Qt.size(0, 0))
            compare(frameOf(player).pending, false)
            player.model.seek(1.2)
            wait(100)
            compare(player.frameSize, Qt.size(0, 0))
            holder.visible = true
            // Not decoded on the spot: the window goes on drawing meanwhile.
            compare(frameOf(player).pending, true)
            compare(player.frameSize, Qt.size(0, 0))
            tryCompare(player, "frameSize", Qt.size(160, 120))
            compare(frameOf(player).pending, false)
            compare(player.pictureRect, Qt.rect(0, 0, 320, 240))
        }

        function test_noModelNoPicture() {
            const player = createTemporaryObject(playerComponent, root, { width: 320, height: 240 })
            compare(player.pictureRect.width, 0)
            player.model = makeVideo()
            tryCompare(player.pictureRect, "width", 320)
            player.model = null
            compare(player.pictureRect.width, 0)
            compare(player.frameSize, Qt.size(0, 0))
            compare(frameOf(player).pending, false)
        }

        // Moves made while a picture is decoded are not queued one by one:
        // the item ends on the picture of the last position.
        function test_movesDuringADecodeEndOnTheLastPosition() {
            const video = makeVideo()
            const player = createTemporaryObject(playerComponent, root, { width: 320, height: 240, model: video })
            for (let i = 1; i <= 25; ++i)
                video.seek(i / 10)
            tryCompare(frameOf(player), "pending", false)
            waitForRendering(player)
            let image = null
            verify(player.grabToImage((result) => { image = result.image }))
            tryVerify(() => image !== null)
            const difference = videoHelper.frameDifference(image, 2.5)
            verify(difference >= 0 && difference < 6, "difference from the last position's frame " + difference)
        }

        // The shown picture is ffmpeg's frame at the position, not another
        // (ffmpeg is asked for the frame's start, 1.2 s for 1.25 s at 10
        // frames per second: it answers the first frame from the time on).
        function test_showsTheFrame() {
            const video = makeVideo()
            const player = createTemporaryObject(playerComponent, root, { width: 320, height: 240, model: video })
            video.seek(1.25)
            tryCompare(frameOf(player), "pending", false)
            waitForRendering(player)
            let image = null
            verify(player.grabToImage((result) => { image = result.image }))
            tryVerify(() => image !== null)
            const same = videoHelper.frameDifference(image, 1.2)
            const other = videoHelper.frameDifference(image, 1.3)
            verify(same >= 0 && other >= 0, "ffmpeg's frames")
            verify(same < 6, "difference from the same frame " + same)
            verify(other > 3 * same + 10, "difference from another frame " + other + " against " + same)
            screenshots.save(player, "videodeck-player")
        }

        // Each new picture replaces the one shown, in the picture the item
        // keeps drawing into.
        function test_eachNewPictureReplacesTheShownOne() {
            const video = makeVideo()
            const player = createTemporaryObject(playerComponent, root, { width: 320, height: 240, model: video })
            for (const at of [1.25, 2.55, 0.45]) {
                video.seek(at)
                const frame = Math.floor(at * 10) / 10
                let difference = -1
                for (let attempt = 0; attempt < 20; ++attempt) {
                    tryCompare(frameOf(player), "pending", false)
                    waitForRendering(player)
                    let image = null
                    verify(player.grabToImage((result) => { image = result.image }))
                    tryVerify(() => image !== null)
                    difference = videoHelper.frameDifference(image, frame)
                    if (difference >= 0 && difference < 6)
                        break
                    wait(50)
                }
                verify(difference >= 0 && difference < 6, "difference from the frame at " + frame + " s: " + difference)
            }
        }
    }

    TestCase {
        name: "ControlBar"
        when: windowShown

        function makeBar(enabled) {
            const video = makeVideo()
            const bar = createTemporaryObject(barComponent, root, { video: video, shortcutsEnabled: enabled })
            root.forceActiveFocus()
            return bar
        }

        function test_shortcuts_data() {
            return [
                { tag: "Right", key: Qt.Key_Right, modifiers: Qt.NoModifier, from: 1, to: 2 },
                { tag: "Left", key: Qt.Key_Left, modifiers: Qt.NoModifier, from: 1, to: 0 },
                { tag: "Shift+Right held at the end", key: Qt.Key_Right, modifiers: Qt.ShiftModifier, from: 1, to: 3 },
                { tag: "Shift+Left held at the start", key: Qt.Key_Left, modifiers: Qt.ShiftModifier, from: 2.5, to: 0 },
                { tag: "Home", key: Qt.Key_Home, modifiers: Qt.NoModifier, from: 2, to: 0 },
                { tag: "End", key: Qt.Key_End, modifiers: Qt.NoModifier, from: 0.5, to: 3 },
            ]
        }
        function test_shortcuts(data) {
            const bar = makeBar(true)
            bar.video.seek(data.from)
            keyClick(data.key, data.modifiers)
            compare(bar.video.timePosition, data.to)

            bar.shortcutsEnabled = false
            bar.video.seek(data.from)
            keyClick(data.key, data.modifiers)
            compare(bar.video.timePosition, data.from, "no shortcut while disabled")
        }

        function test_spacePlaysAndPauses() {
            const bar = makeBar(true)
            keyClick(Qt.Key_Space)
            compare(bar.video.state, V.VideoModel.Play)
            verify(bar.playing)
            keyClick(Qt.Key_Space)
            compare(bar.video.state, V.VideoModel.Pause)
            bar.shortcutsEnabled = false
            keyClick(Qt.Key_Space)
            compare(bar.video.state, V.VideoModel.Pause)
        }

        function test_buttonsAndTime() {
            const bar = makeBar(false)
            const time = findChild(bar, "timeText")
            compare(time.text, "0:00.000 / 0:03.000")
            mouseClick(findChild(bar, "stepForward"))
            compare(bar.video.timePosition, 1)
            compare(time.text, "0:01.000 / 0:03.000")
            mouseClick(findChild(bar, "stepBackward"))
            compare(bar.video.timePosition, 0)
            mouseClick(findChild(bar, "playPause"))
            compare(bar.video.state, V.VideoModel.Play)
            mouseClick(findChild(bar, "playPause"))
            compare(bar.video.state, V.VideoModel.Pause)

            // The children go to the right of the time.
            const extra = findChild(bar, "extra")
            verify(extra.visible)
            verify(extra.mapToItem(bar, 0, 0).x > time.mapToItem(bar, time.width, 0).x)
            screenshots.save(bar, "videodeck-control-bar")
        }
    }

    TestCase {
        name: "Timeline"
        when: windowShown

        function test_maths_data() {
            return [
                { tag: "start", zoom: 1, time: 0, x: 0 },
                { tag: "middle", zoom: 1, time: 50, x: 250 },
                { tag: "held at the end", zoom: 1, time: 150, x: 500 },
                { tag: "held at the start", zoom: 1, time: -5, x: 0 },
                { tag: "zoomed", zoom: 2, time: 50, x: 500 },
                { tag: "zoom below 1 is 1", zoom: 0.5, time: 50, x: 250 },
            ]
        }
        function test_maths(data) {
            const timeline = createTemporaryObject(timelineComponent, root, { zoom: data.zoom })
            compare(timeline.xAt(data.time), data.x)
            compare(timeline.timeAt(data.x), Math.min(100, Math.max(0, data.time)))
        }

        function test_noDuration() {
            const timeline = createTemporaryObject(timelineComponent, root, { duration: 0 })
            compare(timeline.xAt(10), 0)
            compare(timeline.timeAt(200), 0)
        }

        function test_zoomKeepsTheTimeUnderTheMouse() {
            const timeline = createTemporaryObject(timelineComponent, root)
            timeline.zoomAround(4, 100)
            compare(timeline.zoom, 4)
            compare(timeline.contentX, 300)
            compare(timeline.timeAt(timeline.contentX + 100), 20)
            timeline.zoomAround(1000, 100)
            compare(timeline.zoom, timeline.maxZoom)
        }

        function test_clickSeeks_data() {
            return [
                { tag: "whole view", zoom: 1, scroll: 0, x: 250, time: 50 },
                { tag: "zoomed and scrolled", zoom: 2, scroll: 300, x: 100, time: 40 },
            ]
        }
        function test_clickSeeks(data) {
            const timeline = createTemporaryObject(timelineComponent, root, { zoom: data.zoom })
            timeline.contentX = data.scroll
            const spy = createTemporaryObject(spyComponent, root, { target: timeline, signalName: "seekAtTimeSec" })
            mouseClick(timeline, data.x, 60)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], data.time)

            // Dragging scrubs.
            mousePress(timeline, data.x, 60)
            mouseMove(timeline, data.x + 50, 60)
            mouseRelease(timeline, data.x + 50, 60)
            compare(spy.signalArguments[spy.count - 1][0], timeline.timeAt(data.scroll + data.x + 50))
        }

        function test_contextMenuSeeksFirst() {
            const menu = createTemporaryObject(menuComponent, root)
            const timeline = createTemporaryObject(timelineComponent, root, { contextMenu: menu })
            let menuOpenAtSeek = true
            timeline.seekAtTimeSec.connect(() => { menuOpenAtSeek = menu.visible })
            mouseClick(timeline, 100, 60, Qt.RightButton)
            verify(!menuOpenAtSeek, "seeks before the menu opens")
            tryVerify(() => menu.opened)
            menu.close()
        }

        function test_elementsSitAtTheirTime() {
            const timeline = createTemporaryObject(childElements, root)
            const first = findChild(timeline, "first")
            const second = findChild(timeline, "second")
            compare(first.parent, timeline.elementBand)
            compare(first.x, 105)
            compare(second.x, 355)
            compare(first.height, timeline.elementBand.height)
            timeline.zoom = 2
            compare(first.x, 230)

            const made = createTemporaryObject(modelElements, root)
            const band = made.elementBand
            const xs = []
            for (let i = 0; i < band.children.length; ++i) {
                if (band.children[i].objectName === "made")
                    xs.push(band.children[i].x)
            }
            compare(xs.sort((a, b) => a - b), [40, 90, 140])
        }

        function test_followsTheCursor() {
            const timeline = createTemporaryObject(timelineComponent, root, { zoom: 4 })
            timeline.currentTime = 90
            const cursorX = timeline.xAt(90)
            verify(cursorX >= timeline.contentX && cursorX <= timeline.contentX + timeline.width)
            timeline.currentTime = 5
            verify(timeline.contentX <= timeline.xAt(5))
        }
    }

    TestCase {
        name: "RangeBar"
        when: windowShown

        function makeRange() {
            const timeline = createTemporaryObject(timelineComponent, root)
            const range = createTemporaryObject(rangeComponent, root, { timeline: timeline })
            range.start = 20
            range.end = 80
            return range
        }
        // Drags the handle by dx (in the range bar's coordinates, as the
        // handle moves with the drag).
        function drag(range, handle, dx) {
            const start = handle.mapToItem(range, handle.width / 2, handle.height / 2)
            mousePress(range, start.x, start.y)
            mouseMove(range, start.x + dx / 2, start.y)
            mouseMove(range, start.x + dx, start.y)
            mouseRelease(range, start.x + dx, start.y)
        }

        function test_placedOnTheTimeline() {
            const range = makeRange()
            compare(range.parent, range.timeline.rangeLayer)
            compare(range.to, 100)
            compare(range.width, 500)
            const bar = findChild(range, "rangeBar")
            compare(bar.x, 100)
            compare(bar.width, 300)
            range.timeline.zoom = 2
            compare(bar.x, 200)
        }

        function test_drag_data() {
            return [
                { tag: "start right", handle: "startHandle", dx: 100, start: 40, end: 80, signal: "startMoved" },
                { tag: "start left past the track", handle: "startHandle", dx: -400, start: 0, end: 80, signal: "startMoved" },
                { tag: "start past the end", handle: "startHandle", dx: 400, start: 80, end: 80, signal: "startMoved" },
                { tag: "end left", handle: "endHandle", dx: -50, start: 20, end: 70, signal: "endMoved" },
                { tag: "end right past the track", handle: "endHandle", dx: 400, start: 20, end: 100, signal: "endMoved" },
                { tag: "end before the start", handle: "endHandle", dx: -400, start: 20, end: 20, signal: "endMoved" },
            ]
        }
        function test_drag(data) {
            const range = makeRange()
            const spy = createTemporaryObject(spyComponent, root, { target: range, signalName: data.signal })
            drag(range, findChild(range, data.handle), data.dx)
            verify(spy.count > 0)
            compare(range.start, data.start)
            compare(range.end, data.end)
        }

        function test_writesEmitNoMoves() {
            const range = makeRange()
            const spy = createTemporaryObject(spyComponent, root, { target: range, signalName: "startMoved" })
            range.start = 10
            compare(spy.count, 0)
            compare(findChild(range, "rangeBar").x, 50)
        }

        function test_disabledDoesNotMove() {
            const range = makeRange()
            range.enabled = false
            drag(range, findChild(range, "startHandle"), 100)
            compare(range.start, 20)
        }
    }

    TestCase {
        name: "ZoomItem"
        when: windowShown

        function test_heldWithinItsBounds() {
            const zoom = createTemporaryObject(zoomComponent, root)
            const zoomIn = findChild(zoom, "zoomIn")
            const zoomOut = findChild(zoom, "zoomOut")
            verify(!zoomOut.enabled)
            mouseClick(zoomIn)
            compare(zoom.zoom, 1.5)
            compare(findChild(zoom, "zoomText").text, "x1.5")
            zoom.setZoom(9.8)
            mouseClick(zoomIn)
            compare(zoom.zoom, 10)
            verify(!zoomIn.enabled)
            zoom.setZoom(-3)
            compare(zoom.zoom, 1)
            zoom.zoom = 4
            compare(findChild(zoom, "zoomSlider").value, 4)
            screenshots.save(zoom, "videodeck-zoom")
        }
    }
}
