import QtQuick
import QtQuick.Controls
import QtTest
import Poi 1.0 as Poi

// The point-of-interest page on the flight's page stack, over the flight's
// video (3 s) and its point whose snapshot lies 1 s into the log (and the
// video): the page holds the video still on the snapshot and closes when
// the video moves away; its picture exports with the annotations drawn.
// Importing the module loads the plug-in that carries the page.
Item {
    id: root
    width: 400
    height: 600

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item {}
    }

    function openPage() {
        return stack.push("qrc:/poi/qml/view/poi-view.qml", { flight: scene.flight, poiUuid: scene.poiId },
                          StackView.Immediate)
    }
    function find(item, test) {
        if (!item)
            return null
        if (test(item))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], test)
            if (found)
                return found
        }
        return null
    }
    function named(item, name) { return find(item, i => i.objectName === name) }

    TestCase {
        name: "PoiPage"
        when: windowShown

        property QtObject video: scene.flight.video

        function init() {
            eventRecorder.clear()
            video.state = 0
            video.seek(0)
        }
        function cleanup() {
            stack.pop(null, StackView.Immediate)
        }

        function test_openingWhilePlayingPausesAndSeeksToTheSnapshot() {
            video.state = 1
            compare(video.state, 1)
            const page = openPage()
            verify(page !== null)
            compare(video.state, 0)
            compare(video.timePosition, 1)
            verify(page.videoPaused)
            verify(page.seeked)
            compare(stack.depth, 2)
            // A move of 0.01 s at most keeps the page; a larger one closes it.
            video.seek(1.005)
            compare(stack.depth, 2)
            video.seek(0.995)
            compare(stack.depth, 2)
            video.seek(1.02)
            compare(stack.depth, 1)
        }

        function test_openingWhilePausedSeeksToTheSnapshot() {
            const page = openPage()
            verify(page.videoPaused)
            compare(video.timePosition, 1)
            verify(page.seeked)
            video.seek(2.5)
            compare(stack.depth, 1)
            compare(video.timePosition, 2.5)
        }

        function test_playingAwayClosesThePage() {
            openPage()
            compare(stack.depth, 2)
            video.state = 1
            tryCompare(stack, "depth", 1)
        }
    }

    TestCase {
        name: "PoiPagePicture"
        when: windowShown

        function cleanup() {
            stack.pop(null, StackView.Immediate)
            scene.resetView(scene.poiId)
        }

        function exported(grabber, name) {
            const path = scene.path(name)
            grabber.model.exportToFile(grabber.sourceItem, path)
            tryVerify(() => scene.fileSize(path).width > 0)
            return path
        }

        function test_exportedPictureHoldsTheAnnotations() {
            const page = openPage()
            const image = named(page, "picture")
            tryCompare(image, "status", Image.Ready)
            compare(image.paintedWidth, 400)
            compare(image.paintedHeight, 300)
            const grabber = named(page, "grabber")
            waitForRendering(page)
            const bare = exported(grabber, "bare.png")
            compare(scene.fileSize(bare), Qt.size(800, 600))
            verify(Qt.colorEqual(scene.filePixel(bare, 240, 150), "red"), scene.filePixel(bare, 240, 150))

            // A line across the top quarters, made by two clicks on the page (left of
            // the picture menus).
            page.picture.annotations.createLineAnnotation(false)
            const layer = named(page, "annotationLayer")
            tryVerify(() => named(layer, "addPointArea") !== null && named(layer, "addPointArea").visible)
            mouseClick(layer, 40, 75)
            mouseClick(layer, 300, 75)
            tryVerify(() => !named(layer, "addPointArea").visible)
            waitForRendering(page)
            screenshots.save(page, "poi-page")
            const annotated = exported(grabber, "annotated.png")
            const drawn = scene.filePixel(annotated, 240, 150)
            verify(drawn.r > 0.8 && drawn.g > 0.8 && drawn.b > 0.8, "the line is drawn white: " + drawn)
            verify(Qt.colorEqual(scene.filePixel(annotated, 240, 100), "red"))
            verify(Qt.colorEqual(scene.filePixel(annotated, 560, 100), "lime"))
        }

        // The picture on screen follows its brightness (and contrast), as
        // the picture saved from the page does: the red quarter at
        // brightness −40 is (215, 0, 0) on screen and in the file.
        function test_pictureShowsItsBrightness() {
            const page = openPage()
            const image = named(page, "picture")
            tryCompare(image, "status", Image.Ready)
            page.picture.brightness = -40
            tryVerify(() => String(image.source).endsWith(page.poi.currentSnapshot.imageId)
                            && image.status === Image.Ready)
            waitForRendering(page)
            let kept = null
            image.grabToImage(result => { kept = scene.keep(result) })
            tryVerify(() => kept !== null)
            screenshots.save(page, "poi-page-brightness-minus-40")
            // The picture is painted at twice its size, 124 below the image's
            // top; the red quarter below the line an earlier test drew.
            const shown = scene.keptPixel(100, 250)
            compare([Math.round(shown.r * 255), Math.round(shown.g * 255), Math.round(shown.b * 255)], [215, 0, 0])
            const saved = exported(named(page, "grabber"), "darker.png")
            const written = scene.filePixel(saved, 240, 250)
            compare([Math.round(written.r * 255), Math.round(written.g * 255), Math.round(written.b * 255)],
                    [215, 0, 0])
        }

        function test_dragPansThePictureWithThePointer() {
            const page = openPage()
            const image = named(page, "picture")
            const area = named(page, "zoomArea")
            tryCompare(image, "status", Image.Ready)
            // The picture (200 × 150) is painted at twice its size, 124 below
            // the image's top; a drag by (30, 10) moves its quarters as much.
            mousePress(area, 100, 100)
            mouseMove(area, 115, 105, -1, Qt.LeftButton)
            mouseMove(area, 130, 110, -1, Qt.LeftButton)
            mouseRelease(area, 130, 110)
            tryCompare(image, "status", Image.Ready)
            let kept = null
            image.grabToImage(result => { kept = scene.keep(result) })
            tryVerify(() => kept !== null)
            const expected = [{ x: 226, y: 280, color: "red" }, { x: 234, y: 280, color: "lime" },
                              { x: 226, y: 288, color: "yellow" }, { x: 234, y: 288, color: "blue" }]
            for (const p of expected)
                verify(Qt.colorEqual(scene.keptPixel(p.x, p.y), p.color), p.x + ", " + p.y + ": " + scene.keptPixel(p.x, p.y))
        }

        function test_pictureButtonsReachTheGrabber() {
            const page = openPage()
            // The picture menus take their places once laid out.
            waitForRendering(page)
            eventRecorder.clear()
            const copy = find(page, i => i.identifier === "poi_view_screenshot_clipboard")
            mouseClick(copy)
            const names = eventRecorder.events.map(e => e.name + "=" + e.value)
            verify(names.includes("poi_view_screenshot_clipboard="), names)
            verify(names.includes("poi_grabber=copy_to_clipboard"), names)
            eventRecorder.clear()
            const save = find(page, i => i.identifier === "poi_view_screenshot_file")
            mouseClick(save)
            const saved = eventRecorder.events.map(e => e.name + "=" + e.value)
            verify(saved.includes("poi_view_screenshot_file="), saved)
            verify(saved.includes("poi_grabber=save_to_file"), saved)
            const grabber = named(page, "grabber")
            // Close the file dialog the button opened.
            for (let i = 0; i < grabber.data.length; ++i)
                if (grabber.data[i].hasOwnProperty("nameFilters"))
                    grabber.data[i].close()
        }
    }
}
