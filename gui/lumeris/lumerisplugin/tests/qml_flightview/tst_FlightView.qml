import QtQuick
import QtTest
import Lumeris 1.0

// A flight with a real video, packet log and map opened through the real
// central object: its tab appears, the summary's "Open" shows the flight
// page and plays, the tab's menu button returns to the summary and pauses,
// the video shows the file's frames and the 3D view the map's cloud.
Item {
    id: host
    width: 1280
    height: 800

    property VeldraModel rootModel: VeldraModel {}

    // The host contract of the flight views.
    function addTab(component) { return component.createObject(tabRow) }
    function addInBottomLine(component) { return component.createObject(bottomLine) }

    Rectangle { anchors.fill: parent; color: palette.window }
    Row {
        id: tabRow
        width: parent.width
        height: 40
    }
    Item {
        id: views
        y: tabRow.height
        width: parent.width
        height: parent.height - tabRow.height - bottomLine.height
        Repeater {
            id: flightViews
            model: host.rootModel.flightsOpened.model
            delegate: FlightView {
                required property string uuid
                anchors.fill: parent
                veldramodel: host.rootModel
                flightId: uuid
                current: true
                tabContentWidth: tabRow.width
            }
        }
    }
    Row {
        id: bottomLine
        anchors.bottom: parent.bottom
        width: parent.width
        height: 30
    }

    // The cloud of the flight's map: A and B differ in x only, A and C in
    // y only, D lies high above the middle.
    readonly property var cloud: [[2, 2, 1], [8, 2, 1], [2, 8, 1], [5, 5, 9]]

    TestCase {
        id: testCase
        name: "FlightView"
        when: windowShown

        property var view: null

        // The first object below `item` that has the property `name`.
        function findWithProperty(item, name) {
            var list = item.children
            for (var i = 0; list && i < list.length; ++i) {
                if (list[i][name] !== undefined)
                    return list[i]
                var below = findWithProperty(list[i], name)
                if (below)
                    return below
            }
            return null
        }

        // The text item below `item` that shows `text`.
        function findText(item, text) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.truncated !== undefined && child.text === text)
                    return child
                var below = findText(child, text)
                if (below)
                    return below
            }
            return null
        }

        function initTestCase() {
            var uuid = lumerisTest.writeMappedFlight(3, cloud)
            verify(uuid !== "")
            host.rootModel.openFlight(lumerisTest.flightFile(uuid))
            verify(lumerisTest.runTasks())
            tryCompare(flightViews, "count", 1)
            view = flightViews.itemAt(0)
            verify(view.flight)
            compare(view.flightId, uuid)
        }

        // A long title is cut short inside its tab, before the tab's own
        // buttons: with the tab row of a 1280 and of a 1600 pixel wide
        // window, and with the row shared by many tabs.
        function test_1_a_long_title_ends_before_the_tab_s_buttons_data() {
            return [
                { tag: "1280", tabRowWidth: 1280 - 44 - 200 },
                { tag: "1600", tabRowWidth: 1600 - 44 - 200 },
                { tag: "a shared row", tabRowWidth: 180 },
            ]
        }
        function test_1_a_long_title_ends_before_the_tab_s_buttons(data) {
            var descriptor = view.flight.descriptor
            shortName = descriptor.flightName
            descriptor.flightName = "Northern cooling tower, inner shell, second survey of the lower ring"
            view.tabContentWidth = data.tabRowWidth
            var tab = tabRow.children[0]
            compare(tab.text, descriptor.flightDisplay)
            waitForRendering(host)
            var title = findText(tab.contentItem, tab.text)
            verify(title, "the title's text")
            verify(title.truncated, "the title is cut short")
            var titleRect = title.mapToItem(tab, 0, 0, title.width, title.height)
            verify(titleRect.x >= 0, "inside the tab: " + titleRect)
            for (var name of ["flightViewMenu", "flightViewClose"]) {
                var button = findChild(tab, name)
                var buttonRect = button.mapToItem(tab, 0, 0, button.width, button.height)
                verify(titleRect.x + titleRect.width <= buttonRect.x,
                       "the title " + titleRect + " ends before " + name + " " + buttonRect)
                verify(buttonRect.x + buttonRect.width <= tab.width, name + " inside the tab")
            }
            screenshots.save(tab, "flight_view_long_tab_" + data.tag.replace(/ /g, "_"))
            descriptor.flightName = shortName
            view.tabContentWidth = tabRow.width
            verify(!title.truncated, "a short title is whole")
        }
        // The flight's own name and the whole tab row back, whatever a test left.
        property string shortName
        function cleanup() {
            closeRadiationFlight()
            if (!view || !view.flight)
                return
            if (shortName !== "" && view.flight.descriptor.flightName !== shortName)
                view.flight.descriptor.flightName = shortName
            view.tabContentWidth = tabRow.width
        }

        function test_1_the_tab_and_the_summary() {
            compare(tabRow.children.length, 1)
            var tab = tabRow.children[0]
            compare(tab.text, view.flight.descriptor.flightDisplay)
            verify(tab.checked)
            compare(tab.font.pointSize, 10)
            compare(view.state, "inspection")
            verify(findChild(view, "missionPage").visible)
            verify(!findChild(view, "flightPage").visible)
            compare(bottomLine.children.length, 1)
            verify(bottomLine.children[0].visible)
            compare(view.flight.video.state, 0)
            // One tab takes the whole tab area, up to 250.
            compare(tab.width, 250)
            var line = bottomLine.children[0]
            view.onTop = false
            verify(!line.visible)
            compare(tab.checkedColor, Qt.lighter(tab.colors.window, 0.8))
            view.onTop = true
            compare(tab.checkedColor, tab.colors.window)
            view.current = false
            verify(!line.visible)
            verify(!tab.checked)
            view.current = true
            verify(line.visible)
            waitForRendering(host)
            screenshots.save(host, "flight_view_summary")
            screenshots.save(tab, "flight_view_tab")
        }

        function test_2_open_plays_and_the_menu_button_returns_and_pauses() {
            eventRecorder.clear()
            var open = findChild(view, "openFlight")
            compare(open.text, "Open")
            compare(open.tooltip, "Open the flight")
            mouseClick(open)
            compare(view.state, "flight")
            verify(findChild(view, "flightPage").visible)
            compare(view.flight.video.state, 1)
            verify(findChild(view, "mapView").interactive)
            waitForRendering(host)
            screenshots.save(host, "flight_view_flight_page")
            // The report waits for the flight to be loaded.
            var page = findChild(view, "flightPage")
            var report = findChild(page, "reportButton")
            tryVerify(function() { return view.flight.loaded })
            verify(report.enabled)
            report.click()
            compare(eventRecorder.last().name, "generate_report")
            var dialog = null
            for (var i = 0; i < page.data.length; ++i) {
                if (page.data[i].objectName === "reportDialog")
                    dialog = page.data[i]
            }
            verify(dialog && dialog.visible)
            dialog.close()

            var menu = findChild(tabRow.children[0], "flightViewMenu")
            compare(menu.source, "qrc:/icons/menu.png")
            compare(menu.tooltip, "Show flight summary")
            mouseClick(menu)
            compare(view.state, "inspection")
            compare(view.flight.video.state, 0)
            verify(!findChild(view, "mapView").interactive)
            compare(eventRecorder.last().name, "flight_view_menu")
        }

        function test_3_the_video_shows_the_file_s_frames() {
            view.showVideo()
            view.flight.video.state = 0
            var player = findWithProperty(findChild(view, "flightPage"), "pictureRect")
            verify(player, "the video player")
            // The telemetry drawn over the picture is not the video's.
            var overlay = findWithProperty(findChild(view, "flightPage"), "showOverlay")
            verify(overlay, "the telemetry overlay")
            overlay.showOverlay = false
            var file = view.flight.videoFiles[0]
            var at = 1 + 0.5 / 30
            view.flight.video.seek(at)
            // The picture is decoded off the GUI thread.
            tryCompare(findChild(player, "videoFrame"), "pending", false)
            waitForRendering(host)
            var picture = player.pictureRect
            verify(picture.width > 0 && picture.height > 0)
            var corner = player.mapToItem(null, picture.x, picture.y)
            var rect = Qt.rect(corner.x, corner.y, picture.width, picture.height)
            screenshots.save(player, "flight_view_video")
            var same = flightScreens.videoPsnr(host, rect, file, at)
            var other = flightScreens.videoPsnr(host, rect, file, at + 0.5)
            // The pictures agree closely (the overlay's switch stays in a
            // corner); a frame half a second away does not.
            verify(same > 20, "PSNR " + same)
            verify(other < same - 6, "PSNR " + other + " beside " + same)
            overlay.showOverlay = true
            view.showPreview()
        }

        // A flight with radiation data shows its trajectory colouring and
        // colour scale at the top right of the 3D view, below the view's
        // tools whether they take one row or two and above the map tree, and
        // its header folds and unfolds the panel by a click. The host is as wide as the flight
        // view gets in windows of those widths.
        function test_4_a_radiation_scale_sits_below_the_3d_tools_data() {
            return [{ tag: "one row", width: 1920 - 44, rows: 1 }, { tag: "two rows", width: 1280 - 44, rows: 2 }]
        }
        function test_4_a_radiation_scale_sits_below_the_3d_tools(data) {
            host.width = data.width
            var uuid = lumerisTest.writeMappedFlight(1, cloud, true)
            verify(uuid !== "")
            host.rootModel.openFlight(lumerisTest.flightFile(uuid))
            verify(lumerisTest.runTasks())
            tryCompare(flightViews, "count", 2)
            radiationView = flightViews.itemAt(1)
            compare(radiationView.flightId, uuid)
            radiationView.showVideo()
            radiationView.flight.video.state = 0
            var page = findChild(radiationView, "flightPage")
            var tools = findChild(page, "viewerToolBar")
            var settings = findChild(tools, "settingsButton")
            var bar = findChild(tools, "bar")
            waitForRendering(host)
            // One row of tools is a button high and a little more.
            compare(Math.round(bar.height / settings.height), data.rows, "tools " + bar.height + " high")
            var map = findChild(radiationView, "mapView")
            var panel = findChild(map, "associatedDataPanel")
            verify(panel.visible)
            var barBottom = bar.mapToItem(null, 0, bar.height).y
            verify(panel.mapToItem(null, 0, 0).y >= barBottom,
                   "the panel starts at " + panel.mapToItem(null, 0, 0).y + " under tools ending at " + barBottom)
            // The map tree below it keeps its own header in sight.
            var tree = findChild(map, "treePanel")
            tryVerify(function() { return tree.mapToItem(null, 0, 0).y >= panel.mapToItem(null, 0, panel.height).y },
                      5000, "the tree starts at " + tree.mapToItem(null, 0, 0).y + ", the panel ends at "
                            + panel.mapToItem(null, 0, panel.height).y)
            var colouring = findWithProperty(panel, "noDataSelected")
            var collapse = findChild(panel, "collapsePanel")
            verify(colouring.opened)
            var openHeight = panel.height
            mouseClick(collapse)
            verify(!colouring.opened, "a click on the header's button folds the panel")
            tryVerify(function() { return panel.height < openHeight })
            mouseClick(collapse)
            verify(colouring.opened, "a second click unfolds it")
            tryCompare(panel, "height", openHeight)
            waitForRendering(host)
            screenshots.save(host, "flight_view_radiation_scale_" + data.tag.replace(/ /g, "_"))
            closeRadiationFlight()
        }
        property var radiationView: null
        function closeRadiationFlight() {
            if (!radiationView)
                return
            radiationView.closeFlight()
            radiationView = null
            verify(lumerisTest.runTasks())
            tryCompare(flightViews, "count", 1)
            host.width = 1280
        }

        function test_4_the_3d_view_shows_the_cloud() {
            // On the summary the map view has no floating panels over it.
            view.showPreview()
            var map = findChild(view, "mapView")
            verify(map.visible)
            verify(!map.interactive)
            var scene = findChild(map, "scene")
            tryVerify(function() { return view.flight.viewer3d.visiblePointCount === cloud.length }, 10000)
            view.flight.tree.showGrid = false
            view.flight.viewer3d.shadingType = 0
            view.flight.viewer3d.setCameraOrthographic(true)
            view.flight.viewer3d.setCameraTop()
            waitForRendering(host)
            var size = Qt.size(scene.width, scene.height)
            function windowPoint(point) {
                var p = view.flight.viewer3d.projectToPixel(Qt.vector3d(point[0], point[1], point[2]), size)
                return scene.mapToItem(null, p.x, p.y)
            }
            for (var i = 0; i < cloud.length; ++i) {
                var w = windowPoint(cloud[i])
                verify(flightScreens.sceneDrawnAt(host, w.x, w.y), "point " + i)
            }
            // Between A and B the background shows.
            var a = windowPoint(cloud[0])
            var b = windowPoint(cloud[1])
            verify(b.x > a.x + 50)
            verify(!flightScreens.sceneDrawnAt(host, (a.x + b.x) / 2, (a.y + b.y) / 2))
            screenshots.save(map, "flight_view_map")
        }

        function test_5_closing_removes_the_view_its_tab_and_line() {
            var close = findChild(tabRow.children[0], "flightViewClose")
            compare(close.source, "qrc:/icons/close.png")
            compare(close.tooltip, "Close flight")
            mouseClick(close)
            verify(lumerisTest.runTasks())
            tryCompare(flightViews, "count", 0)
            tryCompare(tabRow.children, "length", 0)
            tryCompare(bottomLine.children, "length", 0)
            compare(eventRecorder.last().name, "flight_view_close")
        }
    }
}
