import QtQuick
import QtTest
import Viewer 1.0

// What the view draws under each "Color" and "Shading" choice, read from
// the window's pixels: LAS clouds of points with known colours, heights,
// intensities and recording times, seen from the top.
Item {
    id: root
    width: 240
    height: 240

    FrameBufferObjectItem {
        id: view
        anchors.fill: parent
        model: scene.viewerModel
        selectionModel: scene.selectionModel
    }

    readonly property real pointSize: 6
    // [position, colour in the file, intensity, seconds]: the lowest, least
    // intense and earliest point; one halfway on each; the highest, most
    // intense and latest.
    readonly property var low: [Qt.vector3d(20, 20, 0), [200, 30, 30], 0, 100]
    readonly property var middle: [Qt.vector3d(50, 80, 50), [30, 200, 30], 500, 105]
    readonly property var high: [Qt.vector3d(80, 20, 100), [30, 30, 200], 1000, 110]
    // A point of a file without colours, at the high point's intensity.
    readonly property var plain: [Qt.vector3d(50, 35, 0), [0, 0, 0], 1000, 100]
    readonly property var points: [low, middle, high, plain]

    TestCase {
        id: testCase
        name: "ViewerColours"
        when: windowShown

        function pixelOf(position) {
            var p = scene.viewerModel.projectToPixel(position, Qt.size(view.width, view.height))
            return view.mapToItem(null, p.x, p.y)
        }
        // The colour drawn `dx`, `dy` pixels from the point's centre, as 0-255 channels.
        function drawnAt(point, dx, dy) {
            var w = pixelOf(point[0])
            var c = scene.colorAt(Math.round(w.x + dx), Math.round(w.y + dy))
            return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255)]
        }
        function drawn(point) {
            return drawnAt(point, 0, 0)
        }
        // The disc's radius in pixels.
        function radius(point) {
            var p = point[0]
            var a = pixelOf(p)
            var b = pixelOf(Qt.vector3d(p.x + pointSize, p.y, p.z))
            return Math.abs(b.x - a.x)
        }
        function channels(color) {
            return [Math.round(color.r * 255), Math.round(color.g * 255), Math.round(color.b * 255)]
        }
        function near(actual, expected, tolerance, what) {
            for (var i = 0; i < 3; ++i) {
                if (Math.abs(actual[i] - expected[i]) > tolerance)
                    fail(what + ": drawn " + actual + ", expected " + expected)
            }
        }
        function blend(color, over, opacity) {
            return [0, 1, 2].map(function(i) { return color[i] * opacity + over[i] * (1 - opacity) })
        }
        function hue(rgb) {
            return Qt.rgba(rgb[0] / 255, rgb[1] / 255, rgb[2] / 255, 1).hsvHue * 360
        }
        // Frames until the view shows its whole picture, which is then grabbed.
        function shown() {
            for (var i = 0; i < 100 && !view.drawnWhole; ++i) {
                view.update()
                waitForRendering(view)
            }
            verify(view.drawnWhole)
            scene.grab(view)
        }
        // A change of the model that must draw the view again by itself.
        function change(apply, what) {
            // Idle first: the frame waited for is the change's.
            for (var i = 0; i < 50 && waitForRendering(view, 100); ++i) {}
            apply()
            verify(waitForRendering(view, 2000), what + " drew nothing new")
            shown()
        }
        // A choice of the panel's, which draws the view again by itself.
        function choose(shading, coloring) {
            var model = scene.viewerModel
            var apply = function() {
                model.shadingType = shading
                model.colorType = coloring
            }
            if (model.shadingType === shading && model.colorType === coloring) {
                apply()
                shown()
            } else {
                change(apply, "shading " + shading + ", colour " + coloring)
            }
        }

        function initTestCase() {
            var written = []
            for (var i = 0; i < 3; ++i) {
                var p = points[i]
                written.push([p[0].x, p[0].y, p[0].z].concat(p[1]).concat([p[2], p[3]]))
            }
            compare(scene.addLasCloud(written, pointSize, 3), 3)
            compare(scene.addLasCloud([[plain[0].x, plain[0].y, plain[0].z, 0, 0, 0, plain[2], plain[3]]],
                                      pointSize, 1), 4)
            scene.viewerModel.setCameraOrthographic(true)
            scene.viewerModel.setCameraTop()
            scene.viewerModel.shadingType = 0
            scene.viewerModel.colorType = 0
            shown()
        }

        // "Original" draws each point in its file's colour; a file without
        // colours gives its points their intensity's.
        function test_original_is_the_clouds_own_colour() {
            choose(1, 0)
            for (var i = 0; i < 3; ++i)
                near(drawn(points[i]), points[i][1], 2, "point " + i)
            // Hue 240 − intensity / 110, as the LAS reader colours it.
            near(drawn(plain), channels(Qt.hsva((240 - Math.floor(1000 / 110)) / 360, 1, 1, 1)), 2, "plain point")
            screenshots.save(view, "viewer_colour_original")
        }

        // A new colour alone draws the view again.
        function test_a_colour_choice_draws_again() {
            choose(1, 0)
            change(function() { scene.viewerModel.colorType = 2 }, "a colour choice")
            near(drawn(low), [0, 0, 255], 2, "low")
        }

        // Elevation, intensity and time run from blue at their lowest through
        // green halfway to red at their highest.
        function test_ramps_run_from_blue_to_red_data() {
            return [
                { tag: "elevation", coloring: 2, plainHue: 240 },
                { tag: "intensity", coloring: 3, plainHue: 0 },
                { tag: "time", coloring: 4, plainHue: 240 },
            ]
        }
        function test_ramps_run_from_blue_to_red(data) {
            choose(1, data.coloring)
            near(drawn(low), [0, 0, 255], 2, "low")
            near(drawn(middle), [0, 255, 0], 2, "middle")
            near(drawn(high), [255, 0, 0], 2, "high")
            near(drawn(plain), channels(Qt.hsva(data.plainHue / 360, 1, 1, 1)), 2, "plain")
            screenshots.save(view, "viewer_colour_" + data.tag)
        }

        // Distance: the nearer to the camera above, the bluer.
        function test_distance_follows_the_camera() {
            choose(1, 1)
            var hues = [hue(drawn(high)), hue(drawn(middle)), hue(drawn(low))]
            verify(hues[0] > hues[1] + 30 && hues[1] > hues[2] + 30, "hues from the nearest point: " + hues)
            screenshots.save(view, "viewer_colour_distance")
            // Seen from the side (from low y), the point of high y is the
            // farthest.
            change(function() { scene.viewerModel.setCameraSide() }, "a side view")
            var side = [hue(drawn(high)), hue(drawn(middle)), hue(drawn(low))]
            verify(side[0] > side[1] + 30 && side[2] > side[1] + 30, "hues from the side: " + side)
            scene.viewerModel.setCameraTop()
            shown()
        }

        // Each colouring goes through each shading: squares and discs show
        // the colour whole at the point's centre, the contour darkens the
        // disc's rim, the transparent shadings let the background through,
        // and "Detected" draws the points recorded in the second up to the
        // log time opaque and halfway to white.
        function test_each_colour_through_each_shading_data() {
            return [
                { tag: "original", coloring: 0 },
                { tag: "distance", coloring: 1 },
                { tag: "elevation", coloring: 2 },
                { tag: "intensity", coloring: 3 },
                { tag: "time", coloring: 4 },
            ]
        }
        function test_each_colour_through_each_shading(data) {
            scene.setLogTime(105.5)
            shown()
            choose(1, data.coloring)
            var base = points.map(drawn)
            var r = radius(middle)
            verify(r > 5, "disc radius " + r)
            // Circle: a disc, whole to its rim.
            near(drawnAt(middle, 0.8 * r, 0), base[1], 2, "circle inside its rim")
            near(drawnAt(middle, 0.8 * r, 0.8 * r), channels(scene.background), 2, "circle outside")
            screenshots.save(view, "viewer_shading_circle_" + data.tag)

            choose(0, data.coloring)
            for (var i = 0; i < points.length; ++i)
                near(drawn(points[i]), base[i], 2, "square " + i)
            // A square of twice the point size in pixels, corners included.
            near(drawnAt(middle, pointSize - 1.5, pointSize - 1.5), base[1], 2, "square's corner")
            near(drawnAt(middle, pointSize + 1.5, 0), channels(scene.background), 2, "beside the square")
            screenshots.save(view, "viewer_shading_original_" + data.tag)

            choose(2, data.coloring)
            near(drawn(middle), base[1], 2, "contour's centre")
            near(drawnAt(middle, 0.85 * r, 0), base[1].map(function(c) { return c * 0.3 }), 2, "contour's rim")
            screenshots.save(view, "viewer_shading_contour_" + data.tag)

            var background = channels(scene.background)
            choose(3, data.coloring)
            for (i = 0; i < points.length; ++i)
                near(drawn(points[i]), blend(base[i], background, 0.35), 3, "transparent " + i)
            screenshots.save(view, "viewer_shading_transparent_" + data.tag)

            choose(4, data.coloring)
            near(drawn(middle), blend(base[1], [255, 255, 255], 0.5), 3, "detected")
            for (i = 0; i < points.length; ++i) {
                if (i !== 1)
                    near(drawn(points[i]), blend(base[i], background, 0.35), 3, "not detected " + i)
            }
            screenshots.save(view, "viewer_shading_detected_" + data.tag)
            // As the log time moves on, the latest point is detected.
            change(function() { scene.setLogTime(110) }, "a log time")
            near(drawn(high), blend(base[2], [255, 255, 255], 0.5), 3, "detected later")
            near(drawn(middle), blend(base[1], background, 0.35), 3, "no longer detected")
        }
    }
}
