import QtQuick
import QtTest
import Lumeris 1.0

// The 3D map view of an opened flight: its loading overlay, the map tree
// (grid, check states, map removal), the colour scale, the trajectory
// colouring panel and the drone's position.
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: mapViewComponent
        MapView { anchors.fill: parent }
    }
    Component {
        id: scaleComponent
        ColorScaleItem { height: 200 }
    }

    // Two maps: A holds two trajectories and a cloud, B one trajectory.
    readonly property var twoMaps: [
        { name: "Map A", trajectories: ["a-traj-1", "a-traj-2"], clouds: ["a-cloud"] },
        { name: "Map B", trajectories: ["b-traj"], clouds: [] }]

    TestCase {
        id: testCase
        name: "MapView"
        when: windowShown

        property var view: null

        function open(options) {
            var flight = flightScreens.makeFlight(options)
            view = createTemporaryObject(mapViewComponent, root, { flight: flight })
            verify(view)
            waitForRendering(view)
            return flight
        }
        function item(name) {
            var found = findChild(view, name)
            verify(found, name)
            return found
        }
        function objectEntry(title) {
            return item("object:" + title)
        }
        function clickBox(group) {
            var box = group.headerBox
            mouseClick(box, box.height / 2, box.height / 2)
        }

        function cleanup() {
            if (view)
                view.destroy()
            view = null
            wait(0)
            flightScreens.clear()
            eventRecorder.clear()
        }

        function test_first_time_loading_until_the_map_loads() {
            var flight = open({ maps: [twoMaps[0]] })
            var overlay = item("loadingOverlay")
            verify(!overlay.visible)
            verify(item("crosshair").visible)
            flight.loadingChanged(1, 4)
            verify(overlay.visible)
            compare(overlay.title, "First-time loading")
            compare(overlay.progress, 25)
            verify(!item("crosshair").visible)
            screenshots.save(view, "map_view_loading")
            flight.loadingChanged(4, 4)
            verify(!overlay.visible)
            verify(item("crosshair").visible)
        }

        function test_unchecking_a_map_hides_its_elements_and_one_rechecked_shows_partly() {
            var flight = open({ maps: twoMaps })
            var mapA = null
            var entries = ["a-traj-1", "a-traj-2", "a-cloud"]
            // The map group holding the first trajectory of map A.
            var entry = objectEntry("a-traj-1")
            for (var p = entry.parent; p; p = p.parent) {
                if (p.objectName === "mapGroup") { mapA = p; break }
            }
            verify(mapA)
            compare(mapA.title, "Map A")
            // Two maps: each shows its header; two trajectories make a group,
            // one cloud does not.
            verify(mapA.showGroup)
            verify(findChild(mapA, "trajectoriesGroup").showGroup)
            verify(!findChild(mapA, "cloudsGroup").showGroup)
            compare(mapA.checkState, Qt.Checked)

            clickBox(mapA)
            compare(mapA.checkState, Qt.Unchecked)
            for (var e = 0; e < entries.length; ++e) {
                compare(objectEntry(entries[e]).objectModel.visible, false, entries[e])
                compare(objectEntry(entries[e]).checkState, Qt.Unchecked, entries[e])
            }
            compare(objectEntry("b-traj").objectModel.visible, true)
            compare(item("flightGroup").checkState, Qt.PartiallyChecked)

            clickBox(objectEntry("a-traj-1"))
            compare(objectEntry("a-traj-1").objectModel.visible, true)
            compare(objectEntry("a-traj-2").objectModel.visible, false)
            compare(findChild(mapA, "trajectoriesGroup").checkState, Qt.PartiallyChecked)
            compare(mapA.checkState, Qt.PartiallyChecked)
            screenshots.save(item("treePanel"), "map_tree_partly_checked")

            // Checking the map again shows everything under it.
            clickBox(mapA)
            compare(mapA.checkState, Qt.Checked)
            for (e = 0; e < entries.length; ++e)
                compare(objectEntry(entries[e]).objectModel.visible, true, entries[e])
            compare(item("flightGroup").checkState, Qt.Checked)

            // A change of the model shows on the entry.
            objectEntry("b-traj").objectModel.visible = false
            compare(objectEntry("b-traj").checkState, Qt.Unchecked)
        }

        function test_one_map_hides_its_own_header() {
            open({ maps: [twoMaps[0]] })
            verify(!item("mapGroup").showGroup)
            clickBox(item("flightGroup"))
            compare(objectEntry("a-cloud").objectModel.visible, false)
            compare(objectEntry("a-traj-2").objectModel.visible, false)
            clickBox(objectEntry("a-cloud"))
            compare(item("flightGroup").checkState, Qt.PartiallyChecked)
        }

        function test_trajectory_settings_follow_the_model() {
            open({ maps: [twoMaps[1]] })
            var entry = objectEntry("b-traj")
            verify(entry.hasData)
            verify(!entry.opened)
            mouseClick(findChild(entry, "treeGroupArrow"))
            verify(entry.opened)
            var width = findChild(entry, "lineWidth")
            verify(width)
            compare(width.realFrom, 1)
            compare(width.realTo, 5)
            entry.objectModel.pointSize = 3
            compare(width.realValue, 3)
            width.realValue = 4
            compare(entry.objectModel.pointSize, 4)
            entry.objectModel.color = "#ff0000"
            compare(findChild(entry, "treeColorBox").color, Qt.color("#ff0000"))
            // A cloud names no settings document: no arrow.
            screenshots.save(item("treePanel"), "map_tree_trajectory_opened")
        }

        function test_grid_settings_are_the_tree_models() {
            var flight = open({ maps: [twoMaps[1]] })
            var grid = item("showGrid")
            compare(grid.text, "Show grid")
            var before = flight.tree.showGrid
            mouseClick(grid)
            compare(flight.tree.showGrid, !before)
            flight.tree.showGrid = before
            compare(grid.checked, before)
            compare(eventRecorder.count, 0)

            var size = item("gridSize")
            compare(size.realFrom, 1)
            compare(size.realTo, 50)
            flight.tree.gridSize = 50
            compare(size.realValue, 50)
            size.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(flight.tree.gridSize, 50)
            keyClick(Qt.Key_Down)
            compare(flight.tree.gridSize, 49)
            flight.tree.gridSize = 1
            keyClick(Qt.Key_Down)
            compare(flight.tree.gridSize, 1)
        }

        function test_remove_all_maps() {
            var flight = open({ maps: twoMaps })
            var remove = item("removeAllMaps")
            verify(remove.visible)
            compare(remove.defaultText, "Remove all maps")
            compare(remove.source, "qrc:/viewer/icons/trash.png")
            remove.cancelTime = 20
            mouseClick(remove)
            tryCompare(flight.map, "hasMap", false)
            compare(flight.tree.count, 0)
        }

        function test_maps_that_stay_offer_no_removal() {
            open({ maps: [{ name: "kept", trajectories: ["t"], clouds: [], removable: false }] })
            verify(!item("removeAllMaps").visible)
            verify(!item("removeMap").visible)
        }

        function test_remove_one_map() {
            var flight = open({ maps: twoMaps })
            var entry = objectEntry("b-traj")
            var mapItem = entry
            while (mapItem && mapItem.objectName !== "mapGroup")
                mapItem = mapItem.parent
            var remove = findChild(mapItem, "removeMap")
            verify(remove.visible)
            remove.cancelTime = 20
            mouseClick(remove)
            tryCompare(flight.tree, "count", 1)
            verify(flight.map.hasMap)
        }

        function test_folding_the_tree() {
            open({ maps: twoMaps })
            var tree = findChild(item("treePanel"), "collapseTree")
            var heightOpen = item("treePanel").height
            compare(tree.text, "-")
            mouseClick(tree)
            compare(tree.text, "+")
            tryVerify(function() { return item("treePanel").height < heightOpen })
            verify(!item("showGrid").visible)
            screenshots.save(view, "map_view_tree_folded")
        }

        function test_radiation_panel_only_with_radiation() {
            open({ maps: [twoMaps[1]] })
            verify(!item("associatedDataPanel").visible)
            verify(item("treePanel").visible)
            verify(item("positionPanel").visible)
            view.interactive = false
            verify(!item("treePanel").visible)
            verify(!item("crosshair").visible)
            view.destroy()
            wait(0)

            open({ maps: [twoMaps[1]], radiation: true })
            verify(item("associatedDataPanel").visible)
            screenshots.save(view, "map_view_with_radiation")
        }

        function test_trajectory_colouring_panel() {
            var flight = open({ maps: [twoMaps[1]], radiation: true })
            var combo = item("colorationCombo")
            compare(combo.currentIndex, flight.associatedData.associatedData)
            compare(combo.identifier, "coloration_combo")
            // A change of the model reselects without writing back.
            eventRecorder.clear()
            flight.associatedData.associatedData = AssociatedData.Radiation
            compare(combo.currentValue, AssociatedData.Radiation)
            flight.associatedData.associatedData = AssociatedData.Uniform
            compare(combo.currentValue, AssociatedData.Uniform)
            // The user's choice writes the model.
            combo.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(flight.associatedData.associatedData, AssociatedData.Radiation)
            compare(eventRecorder.last().name, "coloration_combo")
            var min = item("minBox")
            var max = item("maxBox")
            compare(max.realTo, 1000000)
            compare(min.realFrom, 0)
            compare(max.realFrom, min.realValue)
            compare(min.realTo, max.realValue)
            compare(min.enabled, !flight.associatedData.autoBounds)
            compare(item("colorScale").max, flight.associatedData.max)
            screenshots.save(item("associatedDataPanel"), "map_view_trajectory_colour")
        }

        function test_position_overlay() {
            var flight = open({ maps: [twoMaps[1]] })
            var panel = item("positionPanel")
            var robot = flight.robot
            var values = [robot.cameraPositionX, robot.cameraPositionY, robot.cameraPositionZ,
                          robot.cameraPositionNorm, robot.cameraHeadingDeg]
            var labels = ["X:", "Y:", "Z:", "D:", "H:"]
            var overlay = item("positionOverlay")
            compare(overlay.columns, 2)
            var cells = []
            for (var i = 0; i < overlay.children.length; ++i) {
                if (overlay.children[i].objectName === "label" || overlay.children[i].objectName === "value")
                    cells.push(overlay.children[i].text)
            }
            var expected = []
            for (i = 0; i < labels.length; ++i)
                expected.push(labels[i], values[i].text + " " + values[i].unit)
            compare(cells, expected)
            screenshots.save(panel, "map_view_position")
        }

        function test_logarithmic_scale_has_a_tick_per_power_of_ten() {
            var scale = createTemporaryObject(scaleComponent, root, { min: 0.5, max: 2000, unit: "µSv/h" })
            var values = scale.ticks.map(function(t) { return t.value })
            compare(values, [1, 10, 100, 1000])
            var logMin = Math.log10(0.5), logMax = Math.log10(2000)
            for (var i = 0; i < 4; ++i)
                fuzzyCompare(scale.ticks[i].y, 200 - 200 * (i - logMin) / (logMax - logMin), 1e-9)
            var labels = []
            for (var c = 0; c < scale.children.length; ++c) {
                var tick = findChild(scale.children[c], "tick")
                if (tick)
                    labels.push(tick.text)
            }
            compare(labels, ["1", "10", "100", "1000"])
            screenshots.save(scale, "color_scale_log")
        }

        function test_scale_edges() {
            var cases = [
                { tag: "below a thousandth", min: 0, max: 0.5, log: true, values: [0.01, 0.1] },
                { tag: "one decade", min: 1, max: 9, log: true, values: [] },
                { tag: "linear", min: 0, max: 100, log: false, values: [100, 75, 50, 25, 0] },
                { tag: "linear offset", min: 2, max: 6, log: false, values: [6, 5, 4, 3, 2] }]
            for (var i = 0; i < cases.length; ++i) {
                var c = cases[i]
                var scale = createTemporaryObject(scaleComponent, root,
                                                  { min: c.min, max: c.max, isLogarithmic: c.log })
                var values = scale.ticks.map(function(t) { return t.value })
                compare(values.length, c.values.length, c.tag)
                for (var v = 0; v < values.length; ++v)
                    fuzzyCompare(values[v], c.values[v], 1e-9)
                if (!c.log) {
                    for (v = 0; v < 5; ++v)
                        compare(scale.ticks[v].y, v * 50, c.tag)
                    screenshots.save(scale, "color_scale_linear")
                }
                // Out of sight before the next case's scale is drawn in its place.
                scale.visible = false
            }
        }
    }
}
