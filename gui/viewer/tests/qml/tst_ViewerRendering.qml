import QtQuick
import QtTest
import Viewer 1.0

// The drawing item over a cloud PCL wrote: points land at their projected
// pixels, a height cut-off hides the points above it, and the three views
// show the cloud from the three sides.
Item {
    id: root
    width: 200
    height: 200

    FrameBufferObjectItem {
        id: view
        anchors.fill: parent
        model: scene.viewerModel
        selectionModel: scene.selectionModel
    }

    // A and B differ in x only, A and C in y only; D is high above them.
    readonly property var a: Qt.vector3d(2, 2, 1)
    readonly property var b: Qt.vector3d(8, 2, 1)
    readonly property var c: Qt.vector3d(2, 8, 1)
    readonly property var d: Qt.vector3d(5, 5, 9)

    function pixelOf(point) {
        return scene.viewerModel.projectToPixel(point, Qt.size(view.width, view.height))
    }
    function drawn(point) {
        var p = pixelOf(point)
        var w = view.mapToItem(null, p.x, p.y)
        return scene.drawnAt(w.x, w.y)
    }
    function drawnBetween(p, q) {
        var from = pixelOf(p)
        var to = pixelOf(q)
        var w = view.mapToItem(null, (from.x + to.x) / 2, (from.y + to.y) / 2)
        return scene.drawnAt(w.x, w.y)
    }
    function redraw() {
        view.update()
        testCase.waitForRendering(view)
        scene.grab(view)
    }

    TestCase {
        id: testCase
        name: "ViewerRendering"
        when: windowShown

        function initTestCase() {
            compare(scene.addCloudWrittenByPcl([[2, 2, 1], [8, 2, 1], [2, 8, 1], [5, 5, 9]]), 4)
            scene.viewerModel.setCameraOrthographic(true)
        }
        function init() {
            scene.viewerModel.shadingType = 0
            scene.viewerModel.cutoffHeightPercentMin = 0
            scene.viewerModel.cutoffHeightPercentMax = 100
            scene.viewerModel.setCameraOrthographic(true)
        }

        function test_top_view_puts_points_at_their_pixels() {
            scene.viewerModel.setCameraTop()
            redraw()
            var points = [a, b, c, d]
            for (var i = 0; i < points.length; ++i)
                verify(drawn(points[i]), "point " + i)
            verify(!drawnBetween(a, b))
            // x grows to the right, y upwards
            verify(pixelOf(b).x > pixelOf(a).x + 50)
            verify(pixelOf(c).y < pixelOf(a).y - 50)
            screenshots.save(view, "viewer_top")
        }

        function test_front_and_side_views() {
            scene.viewerModel.setCameraFront()
            redraw()
            // Looking along x: A hides B; C lies to the right of A, D above.
            compare(pixelOf(a), pixelOf(b))
            verify(pixelOf(c).x > pixelOf(a).x + 50)
            verify(pixelOf(d).y < pixelOf(a).y - 50)
            verify(drawn(a) && drawn(c) && drawn(d))
            verify(!drawnBetween(a, c))
            screenshots.save(view, "viewer_front")

            scene.viewerModel.setCameraSide()
            redraw()
            // Looking along y: A hides C; B lies to the right of A.
            compare(pixelOf(a), pixelOf(c))
            verify(pixelOf(b).x > pixelOf(a).x + 50)
            verify(drawn(a) && drawn(b) && drawn(d))
            verify(!drawnBetween(a, b))
            screenshots.save(view, "viewer_side")
        }

        function test_height_cutoff_hides_points_above() {
            scene.viewerModel.setCameraFront()
            scene.viewerModel.cutoffHeightMax = 5
            compare(scene.viewerModel.cutoffHeightMaxText, "5.00 m")
            compare(scene.viewerModel.cutoffHeightPercentMax, 50)
            redraw()
            verify(drawn(a))
            verify(!drawn(d))
            compare(scene.viewerModel.visiblePointCount, 3)
            screenshots.save(view, "viewer_cut_at_5m")
            // A point exactly on the bound stays.
            scene.viewerModel.cutoffHeightMax = 1
            compare(scene.viewerModel.visiblePointCount, 3)
            scene.viewerModel.cutoffHeightMin = 1.5
            compare(scene.viewerModel.visiblePointCount, 0)
            redraw()
            verify(!drawn(a))
        }

        function test_discs_under_a_perspective_camera() {
            scene.viewerModel.setCameraOrthographic(false)
            scene.viewerModel.shadingType = 1
            scene.viewerModel.setCameraTop()
            redraw()
            verify(drawn(a))
            verify(drawn(d))
            verify(!drawnBetween(a, b))
            screenshots.save(view, "viewer_discs")
        }

        function test_measuring_a_distance_by_clicks() {
            scene.viewerModel.setCameraTop()
            scene.viewerModel.setDistanceMeasurementMode(true)
            var pa = pixelOf(a)
            var pb = pixelOf(b)
            mouseClick(view, pa.x + 2, pa.y)
            mouseClick(view, pb.x, pb.y + 2)
            compare(scene.selectionModel.selectedDistance.text, "6.00")
            mouseClick(view, pixelOf(c).x, pixelOf(c).y)
            scene.viewerModel.setAreaMeasurementMode(true)
            compare(scene.selectionModel.selectedDistance.text, "0.00")
            scene.viewerModel.resetMeasures()
            scene.viewerModel.setAreaMeasurementMode(false)
        }

        // A cloud too large for one frame's budget fills in over several
        // frames, and the finished picture is the one drawn in one go.
        function test_a_large_cloud_is_drawn_over_frames_as_in_one_go() {
            var drawn = scene.drawInFrames(200000, 1)
            verify(!drawn.error, drawn.error)
            verify(drawn.complete)
            verify(drawn.frames >= 1 && drawn.frames <= 10, "frames: " + drawn.frames)
            verify(drawn.differing <= drawn.pixels * 0.005, drawn.differing + " of " + drawn.pixels + " pixels differ")
            // A cloud of fewer points than the large one has pieces fills in
            // with it.
            drawn = scene.drawInFrames(200000, 1, 5)
            verify(drawn.complete)
            verify(drawn.frames > 1, "frames: " + drawn.frames)
            verify(drawn.differing <= drawn.pixels * 0.005, drawn.differing + " of " + drawn.pixels + " pixels differ")
            // With a budget, the first frame builds the shaders and the next
            // draws a small cloud whole.
            drawn = scene.drawInFrames(100, 20)
            compare(drawn.frames, 2)
            compare(drawn.differing, 0)
            // Without a budget, one frame draws everything.
            drawn = scene.drawInFrames(200000, 0)
            compare(drawn.frames, 1)
            compare(drawn.differing, 0)
        }

        // However fast its points draw, each frame adds at most twice the
        // shares of the frame before, so a frame never runs far past its
        // budget on a rate its smaller forerunner promised: a cloud of
        // sixteen shares takes the frame that builds the shaders and four
        // more (one share, two, four, the nine left). The frame before is
        // the last one drawn, whichever picture it added to: once the camera
        // moves, the new picture's first frame may add eighteen, and the
        // sixteen come in one.
        function test_a_frame_adds_at_most_twice_the_shares_of_the_one_before() {
            var drawn = scene.drawInFrames(16 * 32768, 100000)
            verify(!drawn.error, drawn.error)
            verify(drawn.complete)
            compare(drawn.frames, 5)
            verify(drawn.differing <= drawn.pixels * 0.005, drawn.differing + " of " + drawn.pixels + " pixels differ")
            compare(drawn.framesAfterMove, 1)
        }

        function test_screenshot_and_thumbnails() {
            var path = scene.tempPath("context3d.png")
            var spy = Qt.createQmlObject("import QtTest; SignalSpy { signalName: 'screenshotFinished' }", root)
            spy.target = scene.viewerModel
            verify(scene.viewerModel.screenshot(path))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], path)
            verify(scene.exists(path))
            var sizes = [[64, 48], [1, 1], [300, 100]]
            for (var i = 0; i < sizes.length; ++i) {
                var thumb = scene.tempPath("thumb" + i + ".png")
                verify(scene.viewerModel.screenshotThumbnail(thumb, sizes[i][0], sizes[i][1]))
                compare(scene.imageSize(thumb), Qt.size(sizes[i][0], sizes[i][1]))
            }
            verify(!scene.viewerModel.screenshotThumbnail(scene.tempPath("none.png"), 0, 10))
            verify(!scene.exists(scene.tempPath("none.png")))
            // The folder people look at is made by the first grab saved there.
            screenshots.save(view, "viewer_item")
            verify(scene.viewerModel.screenshotThumbnail(screenshots.folder + "/viewer_thumbnail.png", 160, 90))
            spy.destroy()
        }
    }
}
