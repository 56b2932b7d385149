import QtQuick
import QtTest
import Viewer 1.0

// The tool bar, the readout and the command help over a real scene model.
Item {
    id: root
    width: 900
    height: 600

    Item {
        id: holder
        width: 900
        height: 600
        ToolBar { id: toolBar; viewer: scene.viewerModel; maximumHeight: 600 }
    }
    Component { id: lvioToolBar; ToolBar { viewer: scene.viewerModel; hasLvioMap: true; maximumHeight: 600 } }
    Component { id: plainToolBar; ToolBar { viewer: scene.viewerModel; maximumHeight: 600 } }
    MapInteractionsModel { id: mapCommands }
    RadInteractionsModel { id: radCommands }
    InteractionsDescriptionPopup { id: popup; model: mapCommands; title: "Commands" }
    SelectorMeasurementOverlay { id: overlay; selectionModel: scene.selectionModel }
    Component { id: iconImage; Image {} }
    SignalSpy { id: modeSpy; target: scene.viewerModel; signalName: "measurementModeChanged" }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function button(name) { return findNamed(toolBar, name) }

    TestCase {
        name: "ViewerToolBar"
        when: windowShown

        function init() {
            scene.viewerModel.cameraMode = 0
            scene.viewerModel.setDistanceMeasurementMode(false)
            scene.viewerModel.setAreaMeasurementMode(false)
            button("distanceButton").checked = false
            button("areaButton").checked = false
            modeSpy.clear()
        }

        function test_camera_buttons_follow_the_camera_mode() {
            var around = button("aroundDroneButton")
            var fpv = button("droneCameraButton")
            var cases = [[1, true, false], [2, false, true], [0, false, false]]
            for (var i = 0; i < cases.length; ++i) {
                scene.viewerModel.cameraMode = cases[i][0]
                compare(around.checked, cases[i][1], "mode " + cases[i][0])
                compare(fpv.checked, cases[i][2], "mode " + cases[i][0])
            }
            mouseClick(around)
            compare(scene.viewerModel.cameraMode, 1)
            mouseClick(fpv)
            compare(scene.viewerModel.cameraMode, 2)
            verify(!around.checked)
            mouseClick(fpv)
            compare(scene.viewerModel.cameraMode, 0)
        }

        function test_view_buttons_leave_the_drone_camera() {
            var names = ["topViewButton", "frontViewButton", "sideViewButton"]
            for (var i = 0; i < names.length; ++i) {
                scene.viewerModel.cameraMode = 2
                verify(button("droneCameraButton").checked)
                mouseClick(button(names[i]))
                compare(scene.viewerModel.cameraMode, 0, names[i])
                verify(!button("droneCameraButton").checked, names[i])
            }
            // Around the drone stays as it is.
            scene.viewerModel.cameraMode = 1
            mouseClick(button("topViewButton"))
            compare(scene.viewerModel.cameraMode, 1)
            verify(button("aroundDroneButton").checked)
        }

        function test_distance_and_area_exclude_each_other() {
            var distance = button("distanceButton")
            var area = button("areaButton")
            var save = button("saveButton")
            var reset = button("resetButton")
            verify(!save.enabled)
            verify(!reset.enabled)
            verify(!toolBar.showMeasurement)
            scene.viewerModel.manualFlightAlign = true
            mouseClick(area)
            compare(scene.viewerModel.measurementMode, 2)
            verify(!scene.viewerModel.manualFlightAlign)
            verify(save.enabled && reset.enabled && toolBar.showMeasurement)
            modeSpy.clear()
            mouseClick(distance)
            verify(distance.checked)
            verify(!area.checked)
            compare(scene.viewerModel.measurementMode, 1)
            compare(modeSpy.count, 1)
            verify(save.enabled && reset.enabled)
            mouseClick(distance)
            compare(scene.viewerModel.measurementMode, 0)
            verify(!save.enabled)
            verify(!reset.enabled)
            verify(!toolBar.showMeasurement)
        }

        function test_shading_and_color_lists_follow_the_lvio_map() {
            var plain = createTemporaryObject(plainToolBar, holder)
            var lvio = createTemporaryObject(lvioToolBar, holder)
            compare(findNamed(plain, "shadingBox").model.length, 3)
            compare(findNamed(plain, "colorBox").model.length, 3)
            compare(findNamed(lvio, "shadingBox").model.length, 5)
            compare(findNamed(lvio, "colorBox").model.length, 5)
            compare(findNamed(lvio, "colorBox").model[4].text, "Time")
            var shading = findNamed(lvio, "shadingBox")
            var background = findNamed(lvio, "seeThroughBox")
            var enabled = [true, true, true, false, false]
            for (var i = 0; i < 5; ++i) {
                shading.currentIndex = i
                compare(background.enabled, enabled[i], "shading " + i)
                compare(scene.viewerModel.shadingType, i)
            }
            shading.currentIndex = 0
        }

        function test_command_lists_in_order_with_icons() {
            var expected = ["Translate the camera perpendicularly to the view", "Rotate around the focal point",
                            "Rotate around the current camera position", "Move Forward / Move Backward",
                            "Move Forward", "Move Backward", "Move Left", "Move Right", "Hold to move faster",
                            "Set Top View", "Set Front View", "Set Side View", "Set Orthographic camera",
                            "Set Perspective camera", "Camera around drone", "Drone camera view"]
            compare(mapCommands.count, expected.length)
            for (var i = 0; i < expected.length; ++i)
                compare(mapCommands.get(i).description, expected[i])
            var rad = ["Set time / Pan canvas", "Zoom in / Position chart", "Zoom out / Cumulative measure",
                       "Zoom in / Zoom out", "Reset chart"]
            compare(radCommands.count, rad.length)
            for (i = 0; i < rad.length; ++i)
                compare(radCommands.get(i).description, rad[i])
            // right + ctrl, in both lists
            compare(mapCommands.get(1).interaction.get(1).control.get(0).sources, mapCommands.right)
            compare(mapCommands.get(1).interaction.get(1).control.get(1).sources, mapCommands.ctrl)
            compare(radCommands.get(4).interaction.get(0).control.count, 2)
            compare(mapCommands.get(4).interaction.get(0).control.get(0).sources, "qrc:/viewer/icons/W.png")

            var models = [mapCommands, radCommands]
            for (var m = 0; m < models.length; ++m) {
                for (i = 0; i < models[m].count; ++i) {
                    var alternatives = models[m].get(i).interaction
                    for (var a = 0; a < alternatives.count; ++a) {
                        for (var c = 0; c < alternatives.get(a).control.count; ++c) {
                            var source = alternatives.get(a).control.get(c).sources
                            var image = createTemporaryObject(iconImage, root, { "source": source })
                            tryCompare(image, "status", Image.Ready)
                        }
                    }
                }
            }
            var tool = ["cube_top.png", "cube_front.png", "cube_right.png", "cube_iso.png", "cube_ortho.png",
                        "camera_drone.svg", "camera_fpv.svg", "annotation-line-measure.png", "distort.png",
                        "save.png", "trash.png"]
            for (i = 0; i < tool.length; ++i) {
                image = createTemporaryObject(iconImage, root, { "source": "qrc:/viewer/icons/" + tool[i] })
                tryCompare(image, "status", Image.Ready, 5000, tool[i])
            }
        }

        function test_help_shows_a_modifier_first() {
            popup.open()
            tryCompare(popup, "opened", true)
            var rows = findNamed(popup.contentItem, "rows")
            var row = rows.itemAt(1)
            var alternatives = findNamed(row, "alternatives")
            var second = alternatives.children[1]
            var controls = findNamed(second, "controls")
            var images = []
            for (var i = 0; i < controls.children.length; ++i) {
                if (controls.children[i].source !== undefined)
                    images.push(controls.children[i])
            }
            compare(images.length, 2)
            var ctrl = images[0].source.toString() === mapCommands.ctrl ? images[0] : images[1]
            var right = ctrl === images[0] ? images[1] : images[0]
            verify(ctrl.x < right.x)
            compare(ctrl.width, 36)
            screenshots.save(popup.contentItem, "viewer_commands_popup")
            popup.close()
        }

        function test_help_button_opens_the_3d_commands() {
            mouseClick(button("helpButton"))
            var help = null
            for (var i = 0; i < toolBar.data.length; ++i) {
                if (toolBar.data[i].objectName === "helpPopup")
                    help = toolBar.data[i]
            }
            tryCompare(help, "opened", true)
            compare(help.title, "3D Viewer Commands Description")
            compare(help.model.count, 16)
            help.close()
            tryCompare(help, "visible", false)
        }

        function test_readout_shows_text_and_unit() {
            compare(findNamed(overlay, "distanceText").text, "0.00 m")
            compare(findNamed(overlay, "areaText").text, "0.00 m²")
            verify(overlay.implicitWidth >= 50)
        }

        function test_settings_panel() {
            verify(!findNamed(toolBar, "settingsPanel").visible)
            mouseClick(button("settingsButton"))
            verify(toolBar.showPanel)
            verify(findNamed(toolBar, "settingsPanel").visible)
            verify(!findNamed(toolBar, "qualitySetter").visible)
            findNamed(toolBar, "downsampleBox").checked = true
            verify(scene.viewerModel.detailLevelsChecked)
            verify(findNamed(toolBar, "qualitySetter").visible)
            findNamed(toolBar, "downsampleBox").checked = false
            screenshots.save(toolBar, "viewer_toolbar_panel")
            mouseClick(button("settingsButton"))
            verify(!toolBar.showPanel)
        }

        function test_registration() {
            var item = Qt.createQmlObject("import Viewer 1.0; FrameBufferObjectItem {}", root)
            verify(item !== null)
            item.destroy()
            var failed = false
            try {
                Qt.createQmlObject("import Viewer 1.0; Viewer3dModel {}", root)
            } catch (e) {
                failed = true
            }
            verify(failed)
        }
    }
}
