import QtQuick
import QtTest
import Lumeris 1.0

// The flight page: the drawer's tabs by drone model, map and radiation, the
// snapshot tiles opening the point-of-interest page, the range bar setting
// the 3D view's time cut-offs, the video bar's buttons.
Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: pageComponent
        FlightPage { anchors.fill: parent; current: true }
    }
    // A page of the size it gets in the program's window.
    Component {
        id: sizedPageComponent
        FlightPage { current: true }
    }

    readonly property var oneMap: [{ name: "map", trajectories: ["t"], clouds: ["c"] }]
    readonly property var lvioMap: [{ name: "vio", trajectories: ["t"], clouds: ["c"], lvio: true }]

    TestCase {
        id: testCase
        name: "FlightPage"
        when: windowShown

        property var page: null

        function open(options, size) {
            var flight = flightScreens.makeFlight(options)
            page = size ? createTemporaryObject(sizedPageComponent, root,
                                                { flight: flight, width: size.width, height: size.height })
                        : createTemporaryObject(pageComponent, root, { flight: flight })
            verify(page)
            // The video page is made after the page.
            tryCompare(findChild(page, "pageStack"), "depth", 1)
            waitForRendering(page)
            // The drawer has settled in its closed place.
            tryVerify(function() { return Math.abs(page.drawer.height - page.drawer.y - page.tabBarHeight) < 1 })
            return flight
        }
        function item(name) {
            var found = findChild(page, name)
            verify(found, name)
            return found
        }
        // Any object below `parent` (items and the objects they hold).
        function findObject(parent, name) {
            var list = parent.data !== undefined ? parent.data : parent.children
            for (var i = 0; list && i < list.length; ++i) {
                if (list[i].objectName === name)
                    return list[i]
                var below = findObject(list[i], name)
                if (below)
                    return below
            }
            return null
        }
        function tab(panel) {
            return item("drawerTab" + panel)
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            // A test that sized the window for itself gives the usual size
            // back, also when it failed.
            var window = root.Window.window
            window.width = 1200
            window.height = 800
            root.width = 1200
            root.height = 800
            flightScreens.clear()
            eventRecorder.clear()
        }

        function test_drawer_tabs_data() {
            return [
                { tag: "model 2 with a map", options: { droneType: DroneSpecType.Tarvo2, maps: oneMap },
                  mapping: false, radiation: false },
                { tag: "model 2 without map", options: { droneType: DroneSpecType.Tarvo2 },
                  mapping: true, radiation: false },
                { tag: "Tarvo 3 with a map", options: { droneType: DroneSpecType.Tarvo3, maps: oneMap },
                  mapping: true, radiation: false },
                { tag: "Tarvo 3 without map", options: { droneType: DroneSpecType.Tarvo3 },
                  mapping: true, radiation: false },
                { tag: "radiation", options: { droneType: DroneSpecType.Tarvo3, radiation: true },
                  mapping: true, radiation: true },
            ]
        }
        function test_drawer_tabs(data) {
            open(data.options)
            compare(tab(0).text, "ANNOTATIONS")
            compare(tab(1).text, "MAPPING")
            compare(tab(2).text, "INTEGRATION")
            compare(tab(3).text, "RADIATION")
            verify(tab(0).visible)
            verify(tab(2).visible)
            compare(tab(1).visible, data.mapping)
            compare(tab(3).visible, data.radiation)
            var shown = 2 + (data.mapping ? 1 : 0) + (data.radiation ? 1 : 0)
            fuzzyCompare(tab(0).width, page.drawer.width / shown, 1e-6)
            compare(item("radValuesButton").visible, data.radiation)
            compare(item("mapSide").visible, data.options.maps !== undefined)
        }

        function test_a_tab_selects_its_panel_and_opens_the_drawer() {
            open({ droneType: DroneSpecType.Tarvo3, radiation: true })
            var drawer = page.drawer
            // Closed, only the tab bar shows.
            tryVerify(function() { return Math.abs(drawer.height - drawer.y - page.tabBarHeight) < 1 })
            compare(item("drawerTabs").height, page.tabBarHeight)
            mouseClick(tab(2))
            compare(item("drawerPanels").currentIndex, 2)
            verify(tab(2).checked)
            tryVerify(function() { return Math.abs(drawer.y - drawer.height * 0.5) < 1 })
            tryCompare(drawer, "openness", 1)
            screenshots.save(page, "flight_page_drawer_open")
            mouseClick(tab(3))
            compare(item("drawerPanels").currentIndex, 3)
        }

        // The radiation chart lies wholly in the drawer's shown part: its
        // bottom axis and the axis' labels are drawn, at the common window
        // sizes.
        function test_the_radiation_chart_is_drawn_whole_data() {
            return [{ tag: "1280 x 800", width: 1280, height: 800 }, { tag: "1600 x 900", width: 1600, height: 900 }]
        }
        function test_the_radiation_chart_is_drawn_whole(data) {
            var window = root.Window.window
            window.width = data.width
            window.height = data.height
            root.width = data.width
            root.height = data.height
            open({ droneType: DroneSpecType.Tarvo3, radiation: true })
            mouseClick(tab(3))
            tryCompare(page.drawer, "openness", 1)
            var panel = item("radiationPanel").item
            verify(panel)
            var chart = panel.chart
            tryVerify(function() { return chart.plotArea.height > 50 })
            var chartBottom = chart.mapToItem(page, 0, chart.height).y
            verify(chartBottom <= page.height + 0.5, "the chart ends at " + chartBottom + " in a page " + page.height + " high")
            // Under the plot area: the axis' labels and title.
            verify(chart.height - chart.plotArea.y - chart.plotArea.height >= 30,
                   "no room under the plot area: " + (chart.height - chart.plotArea.y - chart.plotArea.height))
            screenshots.save(page, "flight_page_radiation_" + data.width)
        }

        function test_hiding_the_selected_mapping_tab_selects_the_annotations() {
            var flight = open({ droneType: DroneSpecType.Tarvo2 })
            mouseClick(tab(1))
            compare(item("drawerPanels").currentIndex, 1)
            flightScreens.addMap(flight, oneMap[0])
            verify(flight.map.hasMap)
            verify(!tab(1).visible)
            compare(item("drawerPanels").currentIndex, 0)
            verify(tab(0).checked)
        }

        // The snapshot tiles on the timeline, by point id.
        function tiles() {
            var found = {}
            var band = page.timeline.elementBand
            for (var i = 0; i < band.children.length; ++i) {
                var tile = band.children[i]
                if (tile.snapshot !== undefined && tile.snapshot !== null)
                    found[tile.snapshot.poiId] = tile
            }
            return found
        }

        function test_a_snapshot_tile_replaces_the_video_by_the_point_of_interest_page() {
            var flight = open({ pois: ["p1", "p2"], videoSeconds: 2 })
            var stack = item("pageStack")
            compare(stack.depth, 1)
            var video = stack.currentItem
            verify(video)
            var shown = tiles()
            verify(shown["p1"] && shown["p2"])
            mouseClick(shown["p1"])
            compare(stack.depth, 2)
            verify(stack.currentItem !== video)
            compare(stack.currentItem.poiUuid, "p1")
            compare(stack.currentItem.flight, flight)
            // Another snapshot takes the place of the first point's page.
            flight.selectSnapshot("p2", "p2-shot")
            compare(stack.depth, 2)
            compare(stack.currentItem.poiUuid, "p2")
            screenshots.save(page, "flight_page_point_of_interest")
        }

        // A point hidden on the 3D view (its row's box) keeps its tile on the
        // timeline, and the tile still opens the point.
        function test_a_point_hidden_on_the_3d_view_keeps_its_tile() {
            var flight = open({ pois: ["p1", "p2"], videoSeconds: 2 })
            var point = flight.createPointOfInterest("p1", page)
            point.enabled = false
            verify(!point.enabled)
            var shown = tiles()
            verify(shown["p1"] && shown["p1"].visible, "the hidden point's tile shows")
            verify(shown["p2"] && shown["p2"].visible)
            mouseClick(shown["p1"])
            var stack = item("pageStack")
            compare(stack.depth, 2)
            compare(stack.currentItem.poiUuid, "p1")
        }

        // A timeline of hundreds of points makes what its tiles show, and
        // asks for their pictures, only for the tiles near its view; scrolled
        // to the end, the last tiles show their pictures.
        function test_many_tiles_are_made_near_the_view_only() {
            var ids = []
            for (var i = 0; i < 500; ++i)
                ids.push("p" + (1000 + i))
            open({ pois: ids, pictures: true, poiSpacingSeconds: 0.04, videoSeconds: 20.5 })
            var timeline = page.timeline
            tryCompare(timeline, "duration", 20.5, 20000)
            timeline.zoom = timeline.maxZoom
            // The first tile at the view's left.
            timeline.scrollTo(timeline.xAt(0.5) - 100)
            waitForRendering(timeline)
            var band = timeline.elementBand
            var made = findAll(band, "pictureBusy", [])
            verify(made.length > 0 && made.length < 60, made.length + " tiles made")
            var first = tiles()["p1000"]
            verify(first && findAll(first, "pictureBusy", []).length === 1, "the first tile is made")

            timeline.scrollTo(timeline.contentWidth)
            var last = tiles()["p1499"]
            tryVerify(function() { return findAll(last, "pictureBusy", []).length === 1 }, 5000, "the last tile is made")
            tryVerify(function() { return !findAll(last, "pictureBusy", [])[0].running })
            verify(!findAll(last, "noPicture", [])[0].visible, "the last tile shows its picture")
            compare(findAll(first, "pictureBusy", []).length, 0, "the first tile's content is gone")
            made = findAll(band, "pictureBusy", [])
            verify(made.length < 60, made.length + " tiles made")
            screenshots.save(timeline, "flight_page_timeline_many_points_end")
        }

        // The opened drawer covers the timeline whole: its tiles are then not
        // shown, so neither a wheel over the drawer nor the mouse hovering
        // it goes through them all, and the video keeps its size. Closed, the
        // drawer gives back the same tiles with their pictures.
        function test_the_drawer_covering_the_timeline_hides_its_tiles() {
            open({ pois: ["p1", "p2"], pictures: true, videoSeconds: 2 })
            tryCompare(page.timeline, "duration", 2)
            var shown = tiles()
            var tile = shown["p1"]
            tryVerify(function() { return !findAll(tile, "pictureBusy", [])[0].running })
            verify(tile.visible)
            var stack = item("pageStack")
            var videoHeight = stack.height
            var timelineY = page.timeline.mapToItem(page, 0, 0).y

            mouseClick(tab(0))
            tryCompare(page.drawer, "openness", 1)
            verify(page.drawer.mapToItem(page, 0, 0).y <= timelineY)
            verify(!tile.visible, "a covered tile is not shown")
            compare(stack.height, videoHeight)
            compare(page.timeline.mapToItem(page, 0, 0).y, timelineY)

            mouseClick(item("grip"))
            tryCompare(page.drawer, "openness", 0)
            verify(tile.visible, "an uncovered tile shows again")
            compare(tiles()["p1"], tile)
            verify(!findAll(tile, "pictureBusy", [])[0].running)
            verify(!findAll(tile, "noPicture", [])[0].visible)
            compare(stack.height, videoHeight)
        }

        function test_the_range_bar_sets_the_time_cutoffs() {
            var flight = open({ maps: lvioMap, videoSeconds: 3 })
            var bar = page.rangeBar
            tryCompare(page.timeline, "duration", 3)
            verify(bar.enabled)
            compare(bar.from, 0)
            compare(bar.to, 3)
            var cases = [
                { start: 1.5, end: 2, min: 1.5, max: 2 },
                { start: 0, end: 3, min: 0, max: Number.MAX_VALUE },
                { start: 0.25, end: 3, min: 0.25, max: Number.MAX_VALUE },
                { start: 0, end: 1, min: 0, max: 1 },
            ]
            for (var i = 0; i < cases.length; ++i) {
                bar.start = cases[i].start
                bar.startMoved()
                bar.end = cases[i].end
                bar.endMoved()
                compare(flight.viewer3d.cutoffTimeMinSec, cases[i].min, "start " + cases[i].start)
                compare(flight.viewer3d.cutoffTimeMaxSec, cases[i].max, "end " + cases[i].end)
            }
            compare(bar.y, 26)
            compare(bar.height, 12)
            compare(bar.color, Qt.color("#2F456D"))
            screenshots.save(page.timeline, "flight_page_timeline")
        }

        function test_timeline_menu_seeks_then_creates_a_point_here() {
            var flight = open({ videoSeconds: 2 })
            var timeline = page.timeline
            tryCompare(timeline, "duration", 2)
            var before = flight.pois.count
            mouseClick(timeline, timeline.width / 2, timeline.height - 20, Qt.RightButton)
            fuzzyCompare(flight.video.timePosition, 1, 0.1)
            var menu = findObject(page, "timelineMenu")
            tryCompare(menu, "visible", true)
            compare(menu.itemAt(0).text, "Create POI here")
            waitForRendering(page)
            screenshots.save(page, "flight_page_timeline_menu")
            menu.actionAt(0).trigger()
            compare(flight.pois.count, before + 1)
            menu.close()
        }

        function test_the_range_bar_needs_a_visual_inertial_map() {
            open({ maps: oneMap, videoSeconds: 1 })
            verify(!page.rangeBar.enabled)
        }

        function test_the_page_pauses_when_it_leaves() {
            var flight = open({ videoSeconds: 3 })
            flight.video.state = 1
            compare(flight.video.state, 1)
            page.current = false
            compare(flight.video.state, 0)
            page.current = true
            flight.video.state = 1
            page.onTop = false
            compare(flight.video.state, 0)
        }

        // Every object below `parent` with this name.
        function findAll(parent, name, found) {
            var list = parent.data !== undefined ? parent.data : parent.children
            for (var i = 0; list && i < list.length; ++i) {
                if (list[i].objectName === name)
                    found.push(list[i])
                findAll(list[i], name, found)
            }
            return found
        }

        // A point chosen while the page is still making its video page shows
        // over the video page once that is made.
        function test_a_point_chosen_as_the_page_opens_shows_over_the_video() {
            var flight = flightScreens.makeFlight({ pois: ["p1"], videoSeconds: 2 })
            page = createTemporaryObject(pageComponent, root, { flight: flight })
            verify(page)
            flight.selectSnapshot("p1", "p1-shot")
            var stack = item("pageStack")
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.poiUuid, "p1")
            verify(stack.get(0).droneView, "the video page lies under it")
        }

        // A page closed at once, before its video page is made, ends the
        // making without an error.
        function test_a_page_closed_as_it_opens_leaves_nothing_behind() {
            failOnWarning(/TypeError|ReferenceError/)
            var flight = flightScreens.makeFlight({ videoSeconds: 2 })
            var closed = pageComponent.createObject(root, { flight: flight })
            verify(closed)
            closed.destroy()
            wait(500)
        }

        // Restoring the drone's points of interest after one was removed: no
        // tile is left of the removed point, every tile selects its point,
        // and a point at a time no video holds says it has no picture rather
        // than waiting for one, on the timeline and in the list.
        function test_restored_points_have_tiles_that_select_and_never_wait_for_ever() {
            var flight = open({ videoSeconds: 2, pois: ["p1", "p2"], recordedPois: [1.0, 5.0] })
            tryCompare(page.timeline, "duration", 2)
            flight.createPointOfInterest("p1", page).remove()
            item("restorePoi").click()
            var stack = item("pageStack")
            var shown = tiles()
            compare(Object.keys(shown).length, 3, Object.keys(shown).join(", "))
            verify(!("p1" in shown) && !("" in shown), Object.keys(shown).join(", "))
            for (var id in shown) {
                var tile = shown[id]
                verify(tile.visible, id)
                // A tile at either end of the timeline shows only its inner half.
                var x = Math.min(Math.max(tile.width / 2, 3 - tile.x), page.timeline.contentWidth - tile.x - 3)
                mouseClick(tile, x, 5)
                compare(stack.depth, 2)
                compare(stack.currentItem.poiUuid, id)
            }
            var outside = null
            var inside = null
            for (id in shown) {
                if (shown[id].snapshot.logTime === 5)
                    outside = shown[id]
                else if (shown[id].snapshot.logTime === 1)
                    inside = shown[id]
            }
            verify(outside && inside)
            // The video is read on a worker: the answer, no picture, follows.
            tryVerify(function() { return !outside.snapshot.pictureAwaited })
            verify(!findAll(outside, "pictureBusy", [])[0].running)
            verify(findAll(outside, "noPicture", [])[0].visible)
            tryVerify(function() { return !findAll(inside, "pictureBusy", [])[0].running })
            verify(!findAll(inside, "noPicture", [])[0].visible)
            // In the list, the strip of each restored point (the opened
            // drawer covers the timeline).
            mouseClick(tab(0))
            var list = item("drawerPanels").children[0].item.list
            var restored = 0
            for (var i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Beginning)
                tryVerify(function() { return list.itemAtIndex(i) !== null })
                var strip = findAll(list.itemAtIndex(i), "snapshotBusy", []).filter(function(busy) {
                    var time = busy.parent.parent.modelData.logTime
                    return time === 1 || time === 5
                })
                restored += strip.length
                tryVerify(function() { return strip.every(function(busy) { return !busy.running }) }, 5000, "row " + i)
            }
            compare(restored, 2)
            // The drawer the annotations tab opened has come to rest: a grab
            // taken while it slides shows it elsewhere than the one before.
            tryCompare(page.drawer, "openness", 1)
            screenshots.save(page, "flight_page_restored_points")
        }

        // A point of interest added at the video's end shows the last
        // picture, the one on screen; one added where no video holds a
        // picture (a flight without video) says it has none, on the timeline
        // and in the list, and waits for none.
        function test_a_point_added_shows_the_picture_on_screen_or_says_it_has_none_data() {
            return [{ tag: "at the end of the video", options: { videoSeconds: 2 }, seek: 2, picture: true },
                    { tag: "on a flight without video", options: {}, seek: 0, picture: false }]
        }
        function test_a_point_added_shows_the_picture_on_screen_or_says_it_has_none(data) {
            var flight = open(data.options)
            // The player reads its video's length on a worker.
            tryCompare(flight.video, "duration", data.seek)
            flight.video.seek(data.seek)
            compare(flight.video.timePosition, data.seek)
            item("addPoi").click()
            var shown = tiles()
            var ids = Object.keys(shown)
            compare(ids.length, 1)
            var tile = shown[ids[0]]
            tryVerify(function() { return !tile.snapshot.pictureAwaited })
            tryVerify(function() { return !findAll(tile, "pictureBusy", [])[0].running })
            compare(findAll(tile, "noPicture", [])[0].visible, !data.picture)
            mouseClick(tab(0))
            var list = item("drawerPanels").children[0].item.list
            compare(list.count, 1)
            tryVerify(function() { return list.itemAtIndex(0) !== null })
            var row = list.itemAtIndex(0)
            tryVerify(function() { return !findAll(row, "snapshotBusy", [])[0].running })
            compare(findAll(row, "snapshotNoPicture", [])[0].visible, !data.picture)
            tryCompare(page.drawer, "openness", 1)
            screenshots.save(page, data.picture ? "flight_page_point_at_the_video_end"
                                                : "flight_page_point_without_picture")
        }

        // A flight whose log and video are gone says so where its picture would be.
        function test_missing_log_and_video_are_named() {
            open({ missingLog: "flight.kvn", missingVideo: "video_001.MP4" })
            var note = item("missingFilesNote")
            verify(note.visible)
            compare(note.text, "Not found in the flight's folder: flight.kvn, video_001.MP4")
            screenshots.save(page, "flight_page_missing_files")
            page.destroy()
            open({ videoSeconds: 1 })
            verify(!item("missingFilesNote").visible)
        }

        // Every button of the 3D view's tool bar lies on the map's side, clear
        // of the video, at the sizes the page gets in a 1280 × 800 and a
        // 1600 × 900 window: the window less the navigation bar (folded, as
        // a flight opens, or unfolded) and the window's header and bottom bar.
        function test_every_3d_tool_is_clear_of_the_video_data() {
            return [
                { tag: "1280, bar folded", width: 1280 - 44 - 2, height: 800 - 35 - 31 },
                { tag: "1280, bar unfolded", width: 1280 - 250 - 2, height: 800 - 35 - 31 },
                { tag: "1600, bar folded", width: 1600 - 44 - 2, height: 900 - 35 - 31 },
                { tag: "1600, bar unfolded", width: 1600 - 250 - 2, height: 900 - 35 - 31 },
            ]
        }
        function test_every_3d_tool_is_clear_of_the_video(data) {
            open({ maps: oneMap, videoSeconds: 1 }, data)
            var mapSide = item("mapSide")
            verify(mapSide.visible)
            var video = item("pageStack")
            verify(video.currentItem, "the video page is shown")
            var videoRect = video.mapToItem(page, 0, 0, video.width, video.height)
            var sideRect = mapSide.mapToItem(page, 0, 0, mapSide.width, mapSide.height)
            var tools = item("viewerToolBar")
            var names = ["settingsButton", "topViewButton", "frontViewButton", "sideViewButton", "aroundDroneButton",
                         "droneCameraButton", "projectionButton", "helpButton", "distanceButton", "areaButton",
                         "saveButton", "resetButton", "collapseToggle"]
            for (var name of names) {
                var button = findChild(tools, name)
                verify(button, name)
                verify(button.visible, name)
                var r = button.mapToItem(page, 0, 0, button.width, button.height)
                verify(r.x >= sideRect.x && r.x + r.width <= sideRect.x + sideRect.width,
                       name + " " + r + " lies on the map's side " + sideRect)
                var clear = r.x + r.width <= videoRect.x || videoRect.x + videoRect.width <= r.x
                            || r.y + r.height <= videoRect.y || videoRect.y + videoRect.height <= r.y
                verify(clear, name + " " + r + " is clear of the video " + videoRect)
            }
        }

        // The 3D view's display settings panel opens on the map's side as the
        // page lays it out, at the sizes the page gets in a 1280 × 800 and a
        // 1600 × 900 window: as high as its rows or as the room under the
        // bar, inside the map's side, and its rows answer the mouse and
        // change the view.
        function test_the_3d_settings_panel_opens_and_changes_the_view_data() {
            return [
                { tag: "1280", window: Qt.size(1280, 800), width: 1280 - 44 - 2, height: 800 - 35 - 31 },
                { tag: "1600", window: Qt.size(1600, 900), width: 1600 - 44 - 2, height: 900 - 35 - 31 },
            ]
        }
        function test_the_3d_settings_panel_opens_and_changes_the_view(data) {
            var window = root.Window.window
            window.width = root.width = data.window.width
            window.height = root.height = data.window.height
            var flight = open({ maps: oneMap, videoSeconds: 1 }, data)
            var tools = item("viewerToolBar")
            var side = item("mapSide")
            var panel = findChild(tools, "settingsPanel")
            verify(!panel.visible)
            mouseClick(findChild(tools, "settingsButton"))
            verify(panel.visible)
            var rows = findChild(panel, "settingsRows")
            var bar = findChild(tools, "bar")
            var room = side.height - bar.height
            verify(rows.implicitHeight > 200, "rows " + rows.implicitHeight)
            compare(panel.height, Math.min(rows.implicitHeight, room))
            // Under the bar once the tool bar's column has placed it.
            waitForRendering(page)
            var r = panel.mapToItem(side, 0, 0, panel.width, panel.height)
            verify(r.y >= bar.height - 0.5 && r.y + r.height <= side.height + 0.5 && r.x >= -0.5
                   && r.x + r.width <= side.width + 0.5, "the panel " + r + " on the map's side " + side.width + " x " + side.height)
            // Every row shows its title whole, and its input whole inside the panel.
            var inputs = [{ row: "shadingBox" }, { row: "colorBox" }, { row: "sliceSlider" }, { row: "pointSizeSetter" },
                          { row: "seeThroughBox", box: true }, { row: "showPoisBox", box: true },
                          { row: "showDroneBox", box: true }, { row: "downsampleBox", box: true }]
            for (var n = 0; n < inputs.length; ++n) {
                var row = findChild(panel, inputs[n].row)
                var title = findText(row, row.title)
                verify(title && title.visible && !title.truncated && title.width >= title.implicitWidth,
                       inputs[n].row + ": its title \"" + row.title + "\" is cut to " + (title ? title.width : "nothing"))
                if (inputs[n].box) {
                    var drawn = findWithProperty(row, "checkState").indicator
                    var rect = drawn.mapToItem(panel, 0, 0, drawn.width, drawn.height)
                    verify(rect.x >= 0 && rect.x + rect.width <= panel.width,
                           inputs[n].row + ": its box " + rect + " is cut by the panel, " + panel.width + " wide")
                }
            }
            // The check boxes of the rows, each clicked where it is drawn.
            var boxes = [{ row: "showDroneBox", property: "showDrone" }, { row: "showPoisBox", property: "showPois" },
                         { row: "downsampleBox", property: "detailLevelsChecked" }]
            for (var i = 0; i < boxes.length; ++i) {
                var box = findWithProperty(findChild(panel, boxes[i].row), "checkState")
                verify(box, boxes[i].row)
                var before = flight.viewer3d[boxes[i].property]
                mouseClick(box)
                compare(flight.viewer3d[boxes[i].property], !before, boxes[i].row)
            }
            // The quality row shows while the view downsamples.
            compare(findChild(panel, "qualitySetter").visible, flight.viewer3d.detailLevelsChecked)
            waitForRendering(page)
            screenshots.save(page, "flight_page_3d_settings_" + data.tag)
            mouseClick(findChild(tools, "settingsButton"))
            verify(!panel.visible)
        }
        // The text item below `item` that shows `text`.
        function findText(item, text) {
            for (var i = 0; item && i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.truncated !== undefined && child.text === text)
                    return child
                var below = findText(child, text)
                if (below)
                    return below
            }
            return null
        }
        // The first item below `item` that has the property `name`.
        function findWithProperty(item, name) {
            for (var i = 0; item && i < item.children.length; ++i) {
                if (item.children[i][name] !== undefined)
                    return item.children[i]
                var below = findWithProperty(item.children[i], name)
                if (below)
                    return below
            }
            return null
        }

        // The point export is offered only for a flight whose maps hold points.
        function test_point_export_needs_a_point_cloud_data() {
            return [{ tag: "no map", maps: [], offered: false },
                    { tag: "trajectories only", maps: [{ name: "track", trajectories: ["t"], clouds: [] }], offered: false },
                    { tag: "a point cloud", maps: oneMap, offered: true }]
        }
        function test_point_export_needs_a_point_cloud(data) {
            open({ maps: data.maps, videoSeconds: 1 })
            compare(item("pointCloudButton").visible, data.offered)
        }

        function test_video_bar_buttons() {
            var flight = open({ maps: oneMap, videoSeconds: 2, radiation: true })
            var buttons = [
                { name: "addPoi", identifier: "flight_page_add_poi", icon: "qrc:/icons/button_poi_add.png",
                  tooltip: "Add a new point of interest at the current location on the video" },
                { name: "restorePoi", identifier: "flight_page_restore_poi", icon: "qrc:/icons/button_poi_restore.png",
                  tooltip: "Restore all points of interest from the flight" },
                { name: "pointCloudButton", identifier: "generate_point_cloud_export",
                  icon: "qrc:/icons/export-point-cloud.png", tooltip: "Export points from the scene..." },
                { name: "radValuesButton", identifier: "generate_rad_values_export",
                  icon: "qrc:/icons/export-rad-values.png", tooltip: "Export radiation values..." },
            ]
            var before = flight.pois.count
            for (var i = 0; i < buttons.length; ++i) {
                var button = item(buttons[i].name)
                compare(button.source, buttons[i].icon)
                compare(button.tooltip, buttons[i].tooltip)
                compare(button.identifier, buttons[i].identifier)
                button.click()
                compare(eventRecorder.last().name, buttons[i].identifier)
            }
            compare(flight.pois.count, before + 1)
            var report = item("reportButton")
            compare(report.identifier, "generate_report")
            compare(report.enabled, flight.loaded)
            var dialogs = [
                { name: "pointCloudDialog", title: "Please choose where to save the point cloud",
                  filters: ["LAS (*.las)"], suffix: "las" },
                { name: "radValuesDialog", title: "Please choose where to save the radiation values",
                  filters: ["CSV (*.csv)"], suffix: "csv" },
                { name: "reportDialog", title: "Please choose where to save the report",
                  filters: ["Microsoft Word (*.docx)", "PDF (*.pdf)"], suffix: "docx" },
            ]
            for (i = 0; i < dialogs.length; ++i) {
                var dialog = findObject(page, dialogs[i].name)
                verify(dialog, dialogs[i].name)
                compare(dialog.title, dialogs[i].title)
                compare(dialog.nameFilters, dialogs[i].filters)
                compare(dialog.defaultSuffix, dialogs[i].suffix)
                compare(String(dialog.folder), "file://" + flight.dir)
                dialog.close()
            }
            screenshots.save(page, "flight_page")
        }
    }
}
