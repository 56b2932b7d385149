import QtQuick
import QtQuick.Window
import QtTest
import Lumeris 1.0
// The annotation tools of the picture menus show the Poi module's icons,
// which the flight page has loaded wherever the menus appear.
import Poi 1.0 as Poi
import Videodeck 1.0 as V

// The video page of a flight over real flight models: full screen, the
// telemetry overlay, the picture menus of videos and snapshots.
Item {
    id: root
    width: 1000
    height: 700

    // The enclosing flight view's state, as the page finds it.
    Component {
        id: holderComponent
        Item {
            property bool videoFullScreen: false
            width: root.width
            height: root.height
        }
    }
    Component {
        id: thermalComponent
        ThermalControl {
            hasThermalMinMax: true
            thermalVideoMin: 0
            thermalVideoMax: 1000
            thermalMin: 100
            thermalMax: 900
        }
    }
    Component {
        id: poiControlComponent
        PoiOverlayControl {
            height: 500
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function openFlight(thermal, radiation) {
        if (videoTest.error !== "")
            throw new Error(videoTest.error)
        return videoTest.openFlight(thermal, radiation)
    }
    // The video page over a new flight, in an item that keeps the flight
    // view's full-screen state; answers { holder, page, flight }.
    function makePage(testCase, thermal, radiation) {
        const flight = openFlight(thermal, radiation)
        const holder = testCase.createTemporaryObject(holderComponent, root)
        const component = Qt.createComponent("qrc:/qml/view/video-view.qml")
        testCase.compare(component.status, Component.Ready, component.errorString())
        const page = component.createObject(holder, { flight: flight, width: root.width, height: root.height })
        testCase.verify(page)
        // The picture, decoded off the GUI thread, places the overlay over it.
        const frame = testCase.findChild(page, "videoFrame")
        testCase.verify(frame, "the video's picture")
        testCase.tryCompare(frame, "pending", false)
        testCase.waitForRendering(page)
        return { holder: holder, page: page, flight: flight }
    }
    // The item under `item` whose `identifier` is the one given.
    function byIdentifier(item, identifier) {
        if (!item)
            return null
        if (item.identifier === identifier)
            return item
        const lists = [item.children, item.data]
        for (const list of lists) {
            if (!list)
                continue
            for (let i = 0; i < list.length; ++i) {
                const found = byIdentifier(list[i], identifier)
                if (found)
                    return found
            }
        }
        if (item.contentItem && item.contentItem !== item) {
            const found = byIdentifier(item.contentItem, identifier)
            if (found)
                return found
        }
        return null
    }
    // The spin box inside a numeric setter.
    function spinBoxOf(setter) {
        for (let i = 0; i < setter.children.length; ++i) {
            if (setter.children[i].realFrom !== undefined)
                return setter.children[i]
        }
        return null
    }
    function recorded(identifier) {
        return eventRecorder.events.some((event) => event.name === identifier)
    }

    TestCase {
        name: "FullScreen"
        when: windowShown

        function cleanup() {
            videoTest.closeFlights()
        }

        function enter(made, how) {
            const view = made.page.droneView
            if (how === "F11") {
                mouseClick(view, view.width / 2, view.height / 3)
                keyClick(Qt.Key_F11)
            } else {
                mouseDoubleClickSequence(view, view.width / 2, view.height / 3)
            }
        }
        function leave(made, how) {
            const view = made.page.droneView
            if (how === "F11")
                keyClick(Qt.Key_F11)
            else if (how === "Escape")
                keyClick(Qt.Key_Escape)
            else
                mouseDoubleClickSequence(view, view.width / 2, view.height / 3)
        }

        function test_enterAndLeave_data() {
            return [
                { tag: "F11, then F11", enter: "F11", leave: "F11" },
                { tag: "F11, then Escape", enter: "F11", leave: "Escape" },
                { tag: "double tap, then double tap", enter: "tap", leave: "tap" },
                { tag: "double tap, then Escape", enter: "tap", leave: "Escape" },
            ]
        }
        function test_enterAndLeave(data) {
            const made = root.makePage(this, false, false)
            const view = made.page.droneView
            const window = root.Window.window
            enter(made, data.enter)
            verify(made.page.fullScreen)
            verify(made.holder.videoFullScreen, "the flight view knows")
            verify(view.fullScreen)
            compare(view.parent, window.contentItem)
            compare(view.width, window.contentItem.width)
            compare(window.visibility, Window.FullScreen)
            verify(findChild(view, "fullScreenControls").visible)
            screenshots.save(window.contentItem, "video-view-fullscreen")

            leave(made, data.leave)
            verify(!made.page.fullScreen)
            verify(!made.holder.videoFullScreen)
            compare(view.parent, made.page)
            compare(window.visibility, Window.Maximized)
            verify(!findChild(view, "fullScreenControls").visible)
        }

        function test_escapeOnlyLeaves() {
            const made = root.makePage(this, false, false)
            const view = made.page.droneView
            mouseClick(view, view.width / 2, view.height / 3)
            keyClick(Qt.Key_Escape)
            verify(!made.page.fullScreen)
            verify(!made.holder.videoFullScreen)
        }

        function test_destroyingThePageLeaves() {
            const made = root.makePage(this, false, false)
            enter(made, "F11")
            verify(made.holder.videoFullScreen)
            made.page.destroy()
            tryVerify(() => !made.holder.videoFullScreen)
            compare(root.Window.window.visibility, Window.Maximized)
        }
    }

    TestCase {
        name: "Overlay"
        when: windowShown

        function cleanup() {
            videoTest.closeFlights()
        }

        // The wheel's notches within half a second make one zoom change.
        function test_wheelZoom_data() {
            return [
                { tag: "three notches up", start: 1, notches: [120, 120, 120], zoom: 3.375 },
                { tag: "capped at 10", start: 4, notches: [120, 120, 120], zoom: 10 },
                { tag: "never below 1", start: 1.2, notches: [-120, -120], zoom: 1 },
                { tag: "up and down", start: 2, notches: [120, -120], zoom: 1.98 },
            ]
        }
        function test_wheelZoom(data) {
            const made = root.makePage(this, false, false)
            const video = made.flight.video
            const overlay = made.page.droneView.overlay
            video.zoom = data.start
            const spy = createTemporaryObject(spyComponent, root, { target: video, signalName: "zoomChanged" })
            for (const delta of data.notches)
                mouseWheel(overlay, overlay.width / 2, overlay.height / 2, 0, delta)
            compare(video.zoom, data.start, "nothing before the notches end")
            tryCompare(spy, "count", 1)
            fuzzyCompare(video.zoom, data.zoom, 1e-9)
            compare(overlay.zoomFactor, 1)
        }

        function test_measures() {
            const made = root.makePage(this, false, true)
            const overlay = made.page.droneView.overlay
            const robot = made.flight.robot
            made.flight.video.seek(1)
            compare(findChild(overlay, "altitude").text, "2.0 m")
            compare(findChild(overlay, "distance").text, "200 cm")
            compare(findChild(overlay, "pitchText").text, "-20°")
            verify(findChild(overlay, "radiationGroup").visible)
            verify(findChild(overlay, "doseRate").text.startsWith("2.0 "))
            // The menu's backdrop shows the part of the overlay's one blurred
            // picture that lies under it.
            const menuBackdrop = findChild(findChild(overlay, "overlayControl"), "menuBackdrop")
            verify(menuBackdrop)
            const under = menuBackdrop.mapToItem(overlay, 0, 0, menuBackdrop.width, menuBackdrop.height)
            fuzzyCompare(menuBackdrop.area.x, under.x / overlay.width, 1e-6)
            fuzzyCompare(menuBackdrop.area.y, under.y / overlay.height, 1e-6)
            fuzzyCompare(menuBackdrop.area.width, under.width / overlay.width, 1e-6)
            fuzzyCompare(menuBackdrop.area.height, under.height / overlay.height, 1e-6)
            screenshots.save(made.page, "video-view")

            // At 2 s the drone knows no distance.
            made.flight.video.seek(2)
            tryCompare(findChild(overlay, "distance"), "text", "- cm")
            compare(overlay.printMeasure(robot.cameraDistance, 0), "- " + robot.cameraDistance.unit)
            compare(findChild(overlay, "altitude").text, "3.0 m")
            compare(findChild(overlay, "pitchText").text, "-30°")

            // The switch hides the telemetry.
            const telemetrySwitch = findChild(overlay, "showTelemetry")
            mouseClick(telemetrySwitch)
            verify(!overlay.showOverlay)
            verify(!findChild(overlay, "altitudeGroup").visible)
        }

        function test_noRadiationNoReadings() {
            const made = root.makePage(this, false, false)
            verify(!findChild(made.page.droneView.overlay, "radiationGroup").visible)
        }

        function test_fullScreenSliderSeeksAndPauses() {
            const made = root.makePage(this, false, false)
            const video = made.flight.video
            made.page.setFullScreen(true)
            video.state = V.VideoModel.Play
            const slider = findChild(made.page.droneView.overlay, "timeSlider")
            compare(slider.to, video.duration)
            mouseClick(slider, slider.width * 3 / 4, slider.height / 2)
            compare(video.state, V.VideoModel.Pause)
            fuzzyCompare(video.timePosition, slider.value, 1e-9)
            verify(video.timePosition > 1.5 && video.timePosition < 3)
            made.page.setFullScreen(false)
        }

        // Each overlay button reaches the recorder and does its part.
        function test_overlayButtons() {
            const made = root.makePage(this, true, false)
            const overlay = made.page.droneView.overlay
            const video = made.flight.video
            eventRecorder.clear()

            mouseClick(root.byIdentifier(overlay, "video_overlay_show_zoom"))
            const zoomSetter = findChild(overlay, "zoomSetter")
            video.zoom = 2
            compare(zoomSetter.zoom, 2)
            zoomSetter.zoom = 3
            compare(video.zoom, 3)
            video.zoom = 1.5
            compare(zoomSetter.zoom, 1.5, "follows the video after setting it")

            const thermalButton = root.byIdentifier(overlay, "video_overlay_show_thermal")
            verify(thermalButton.visible)
            mouseClick(thermalButton)
            findChild(thermalButton, "showThermal").click()
            compare(video.displayMode, V.VideoModel.Both)
            verify(made.page.droneView.thermalEnabled)
            findChild(thermalButton, "thermalFullScreen").click()
            verify(video.thermalFullScreen)
            findChild(thermalButton, "thermalTransparency").click()
            verify(!video.thermalOpaque)
            screenshots.save(root.Window.window.contentItem, "video-view-thermal-menu")
            video.displayMode = V.VideoModel.RgbOnly
            verify(!thermalButton.showThermal, "follows the video after setting it")

            mouseClick(root.byIdentifier(overlay, "video_overlay_show_image_properties"))
            const rgb = findChild(overlay, "rgbSetter")
            findChild(rgb, "contrast").value = 2
            compare(video.contrast, 2)
            findChild(rgb, "brightness").value = -20
            compare(video.brightness, -20)

            mouseClick(root.byIdentifier(overlay, "video_overlay_screenshot_clipboard"))
            const grabber = findChild(made.page.droneView, "grabber")
            mouseClick(root.byIdentifier(overlay, "video_overlay_screenshot_file"))
            for (let i = 0; i < grabber.data.length; ++i) {
                if (grabber.data[i].fileMode !== undefined)
                    grabber.data[i].close()
            }

            for (const identifier of ["video_overlay_show_zoom", "video_overlay_show_thermal",
                                      "video_overlay_thermal_fullscreen", "video_overlay_thermal_trensparency",
                                      "video_overlay_show_image_properties", "video_overlay_screenshot_clipboard",
                                      "video_overlay_screenshot_file", "video_grabber"])
                verify(root.recorded(identifier), identifier)
        }

        // The video shown follows its brightness: at −40 each channel of a
        // pixel of the picture is 40 lower (held at 0).
        function test_videoShownFollowsItsBrightness() {
            const made = root.makePage(this, false, false)
            const frame = findChild(made.page, "videoFrame")
            // Inside the yellow bar of the test pattern, away from its edges.
            const at = Qt.point(frame.paintedRect.x + frame.paintedRect.width * 0.56,
                                frame.paintedRect.y + frame.paintedRect.height / 4)
            const grabbed = function() {
                tryCompare(frame, "pending", false)
                waitForRendering(frame)
                let pixel = null
                frame.grabToImage(function(result) { pixel = videoTest.pixelOf(result, at.x, at.y) })
                tryVerify(function() { return pixel !== null })
                return [Math.round(pixel.r * 255), Math.round(pixel.g * 255), Math.round(pixel.b * 255)]
            }
            const plain = grabbed()
            verify(plain.some(c => c >= 40), "a pixel bright enough: " + plain)
            made.flight.video.brightness = -40
            const darker = grabbed()
            for (let i = 0; i < 3; ++i)
                verify(Math.abs(darker[i] - Math.max(0, plain[i] - 40)) <= 2, plain + " became " + darker)
            screenshots.save(made.page, "video-view-brightness-minus-40")
        }

        function test_noThermalMenuWithoutThermalVideo() {
            const made = root.makePage(this, false, false)
            verify(!root.byIdentifier(made.page.droneView.overlay, "video_overlay_show_thermal").visible)
        }

        // Auto-normalised, the video's colour range follows the frame's raw
        // range; off, it stays.
        function test_thermalRangeOfTheVideo() {
            const made = root.makePage(this, true, false)
            const video = made.flight.video
            const thermal = root.byIdentifier(made.page.droneView.overlay, "video_overlay_show_thermal")
            video.seek(1)
            tryCompare(video, "hasThermalMinMax", true)
            tryCompare(video, "thermalSliderFrom", 200)
            compare(video.thermalSliderTo, 800)
            verify(!video.denormalizeThermalFrames)

            findChild(thermal, "autoNormalize").checked = false
            verify(video.denormalizeThermalFrames)
            video.seek(2.5)
            compare(video.thermalMin, 300)
            compare(video.thermalSliderFrom, 200)
            compare(video.thermalSliderTo, 800)

            findChild(thermal, "autoNormalize").checked = true
            compare(video.thermalSliderFrom, 300)
            compare(video.thermalSliderTo, 700)
        }
    }

    TestCase {
        name: "ThermalControl"
        when: windowShown

        function test_offsets_data() {
            return [
                { tag: "horizontal", setter: "offsetX", property: "offsetX", limit: 0.2 },
                { tag: "vertical", setter: "offsetY", property: "offsetY", limit: 0.16 },
            ]
        }
        function test_offsets(data) {
            const control = createTemporaryObject(thermalComponent, root)
            const spin = root.spinBoxOf(findChild(control, data.setter))
            verify(spin)
            spin.increase()
            fuzzyCompare(control[data.property], 0.005, 1e-9)
            spin.increase()
            fuzzyCompare(control[data.property], 0.01, 1e-9)
            spin.value = 100000
            fuzzyCompare(control[data.property], data.limit, 1e-9)
            spin.value = -100000
            fuzzyCompare(control[data.property], -data.limit, 1e-9)
            compare(spin.textFromValue(spin.value, Qt.locale("C")), (-data.limit).toFixed(3))
        }

        function test_autoNormalize() {
            const control = createTemporaryObject(thermalComponent, root)
            const range = findChild(control, "thermalRange")
            const autoNormalize = findChild(control, "autoNormalize")
            verify(autoNormalize.checked)
            verify(!control.denormalizeThermalFrames)
            verify(!range.enabled)
            compare([control.thermalFrom, control.thermalTo], [100, 900])
            control.thermalMin = 150
            control.thermalMax = 850
            compare([control.thermalFrom, control.thermalTo], [150, 850])
            compare([range.first.value, range.second.value], [150, 850])

            // Off: the range stays, the handles move it.
            autoNormalize.checked = false
            verify(control.denormalizeThermalFrames)
            verify(range.enabled)
            control.thermalMin = 300
            control.thermalMax = 600
            compare([control.thermalFrom, control.thermalTo], [150, 850])
            compare([range.first.value, range.second.value], [150, 850])
            range.first.value = 400
            range.first.moved()
            range.second.value = 500
            range.second.moved()
            compare([control.thermalFrom, control.thermalTo], [400, 500])

            // On again: the frame's range at once.
            autoNormalize.checked = true
            compare([control.thermalFrom, control.thermalTo], [300, 600])
            compare([range.first.value, range.second.value], [300, 600])
        }

        function test_colorMaps() {
            const control = createTemporaryObject(thermalComponent, root)
            const combo = findChild(control, "colorMap")
            compare(combo.currentIndex, 0)
            compare(control.thermalColorMap, V.VideoModel.IronBow)
            const maps = [V.VideoModel.IronBow, V.VideoModel.RainBow, V.VideoModel.GreyScale]
            for (let i = 2; i >= 0; --i) {
                combo.currentIndex = i
                combo.activated(i)
                compare(control.thermalColorMap, maps[i])
            }
        }
    }

    TestCase {
        name: "PoiOverlayControl"
        when: windowShown

        function cleanup() {
            videoTest.closeFlights()
        }

        function test_menusOfAPicture() {
            const flight = root.openFlight(true, false)
            const poiId = videoTest.addThermalPoint("p1")
            const owner = createTemporaryObject(holderComponent, root)
            const poi = flight.createPointOfInterest(poiId, owner)
            verify(poi)
            const picture = poi.currentSnapshot.picture
            verify(picture.hasThermal)
            const control = createTemporaryObject(poiControlComponent, root,
                                                  { x: 800, picture: picture, poi: poi, flight: flight })
            verify(control.thermalEnabled)
            eventRecorder.clear()

            mouseClick(root.byIdentifier(control, "poi_overlay_show_zoom"))
            findChild(control, "zoomSetter").zoom = 2.5
            compare(picture.zoom, 2.5)

            mouseClick(root.byIdentifier(control, "poi_overlay_show_rgb"))
            findChild(findChild(control, "rgbSetter"), "contrast").value = 1.5
            compare(picture.contrast, 1.5)
            picture.brightness = -40
            compare(findChild(findChild(control, "rgbSetter"), "brightness").value, -40, "shows the picture's own")

            const thermal = root.byIdentifier(control, "poi_overlay_show_thermal")
            verify(thermal.visible)
            mouseClick(thermal)
            verify(!findChild(thermal, "thermalFullScreen").visible, "no full-screen button for pictures")
            findChild(thermal, "showThermal").click()
            verify(picture.showThermal)
            picture.thermalOpacity = 1
            verify(!thermal.transparency)
            findChild(thermal, "thermalTransparency").click()
            compare(picture.thermalOpacity, 0.5)
            findChild(thermal, "thermalTransparency").click()
            compare(picture.thermalOpacity, 1)
            picture.thermalOpacity = 0.4
            verify(thermal.transparency, "follows the picture")
            const combo = findChild(thermal, "colorMap")
            combo.currentIndex = 1
            combo.activated(1)
            compare(picture.thermalColorMap, 2, "the picture's rainbow")
            findChild(thermal, "autoNormalize").checked = false
            verify(flight.video.denormalizeThermalFrames)
            screenshots.save(root.Window.window.contentItem, "poi-overlay-thermal-menu")

            mouseClick(root.byIdentifier(control, "poi_overlay_show_undistort_zoom"))
            const undistort = findChild(control, "undistort")
            undistort.toggle()
            undistort.toggled()
            verify(picture.undistorted)

            mouseClick(root.byIdentifier(control, "poi_overlay_show_annotation"))
            mouseClick(root.byIdentifier(control, "poi_overlay_add_new_line"))
            const measure = root.byIdentifier(control, "poi_overlay_add_new_measurement")
            verify(measure.enabled)
            mouseClick(measure)

            for (const identifier of ["poi_overlay_show_zoom", "poi_overlay_show_rgb", "poi_overlay_show_thermal",
                                      "video_overlay_show_thermal", "video_overlay_thermal_trensparency",
                                      "poi_overlay_show_undistort_zoom", "undistort_poi_overlay",
                                      "poi_overlay_show_annotation", "poi_overlay_add_new_line",
                                      "poi_overlay_add_new_measurement"])
                verify(root.recorded(identifier), identifier)
        }
    }
}
