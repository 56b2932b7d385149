import QtQuick
import QtTest
import Lumeris 1.0

// The Inspections page, its list rows and tiles, the sort selector and the
// map button, over the real central object of the test world.
Item {
    id: root
    width: 1600
    height: 1000

    TestCase {
        id: testCase
        name: "FlightLibrary"
        when: windowShown

        Component {
            id: rootModel
            VeldraModel {}
        }
        Component {
            id: mapButton
            MapButton {}
        }
        Component {
            id: sortItem
            FlightSortItem {}
        }
        Component {
            id: gridView
            FlightGridView {}
        }
        Component {
            id: titledGrid
            FlightGridView {
                title: Rectangle { objectName: "gridTitle"; width: 300; height: 80; color: "orange" }
            }
        }

        property var veldramodel: null
        property var host: null

        function init() {
            lumerisTest.clearFlightLists()
            lumerisTest.setMappingEnvironment(EnvForMapping.Ready)
            eventRecorder.clear()
            veldramodel = createTemporaryObject(rootModel, root)
            var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
            compare(component.status, Component.Ready, component.errorString())
            host = createTemporaryObject(component, root, {width: root.width, height: root.height})
            host.veldramodel = veldramodel
        }

        function cleanup() {
            lumerisTest.closeAllFlights()
            verify(lumerisTest.runTasks())
        }

        function inspectionsPage() {
            var page = host.load("qrc:/qml/view/inspection-view.qml", {veldramodel: veldramodel,
                                                                       width: 1500, height: 1000})
            verify(page)
            waitForRendering(page)
            return page
        }

        // The delegates of a list or grid view that exist now, by flight name.
        function delegates(view) {
            var found = {}
            var items = view.contentItem.children
            for (var i = 0; i < items.length; ++i) {
                var item = items[i]
                var desc = item.flightDesc !== undefined ? item.flightDesc
                         : (item.children.length > 0 && item.children[0].flightDesc !== undefined
                            ? item.children[0].flightDesc : undefined)
                if (desc)
                    found[desc.flightName] = item.flightDesc !== undefined ? item : item.children[0]
            }
            return found
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function findAllNamed(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            for (var i = 0; i < item.children.length; ++i)
                findAllNamed(item.children[i], name, out)
            return out
        }

        function eventNames() {
            return eventRecorder.events.map(function (event) { return event.name })
        }

        // Three inspections; within each, dates follow so that the newest-first
        // order keeps every inspection's flights together.
        function addInspections() {
            return lumerisTest.addFlights([
                {name: "a1", inspection: "Alpha", date: "2024-03-03T10:00:00Z"},
                {name: "a2", inspection: "Alpha", date: "2024-03-03T09:00:00Z"},
                {name: "b1", inspection: "Bravo", date: "2024-02-02T10:00:00Z"},
                {name: "b2", inspection: "Bravo", date: "2024-02-02T09:00:00Z"},
                {name: "c1", inspection: "Charlie", date: "2024-01-01T10:00:00Z"}
            ], false)
        }

        function test_sectionsCollapseAndExpand() {
            addInspections()
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", 5)
            var rows = delegates(list)
            var before = {}
            for (var name in rows)
                before[name] = rows[name].y
            verify(before.a2 < before.b1 && before.b2 < before.c1)

            var arrows = findAllNamed(list.contentItem, "sectionArrow", [])
            compare(arrows.length, 3)
            var bravoArrow = arrows.filter(function (arrow) { return arrow.parent.children[1].text === "Bravo" })[0]
            compare(bravoArrow.rotation, -90)
            mouseClick(bravoArrow)
            compare(bravoArrow.rotation, 180)
            compare(page.flightList.collapsedSections, ["Bravo"])
            waitForRendering(page)
            rows = delegates(list)
            verify(!rows.b1.visible && !rows.b2.visible)
            compare(rows.b1.height, -10)
            verify(rows.a1.visible && rows.a2.visible && rows.c1.visible)
            compare(rows.a1.y, before.a1)
            compare(rows.a2.y, before.a2)
            // The two hidden rows give back their height and their spacing.
            compare(rows.c1.y, before.c1 - 2 * 110)
            verify(screenshots.save(page, "library_inspections_collapsed") !== "")

            mouseClick(bravoArrow)
            compare(page.flightList.collapsedSections, [])
            waitForRendering(page)
            rows = delegates(list)
            for (name in before) {
                verify(rows[name].visible, name)
                compare(rows[name].y, before[name], name)
            }
            verify(screenshots.save(page, "library_inspections") !== "")
        }

        // Whatever the order chosen, an inspection's flights sit under one
        // heading: the order holds within each inspection.
        function test_eachInspectionHasOneHeading_data() {
            return [
                {tag: "Flight Date", ordering: FlightDescriptorListModel.OrderFlightDate, rows: ["b3", "b1", "t2"]},
                {tag: "Flight Name", ordering: FlightDescriptorListModel.OrderFlightName, rows: ["b1", "b3", "t2"]},
                // Never opened: the flights keep the order they were listed in.
                {tag: "Last open date", ordering: FlightDescriptorListModel.OrderLastOpenedDate, rows: null}
            ]
        }
        function test_eachInspectionHasOneHeading(data) {
            lumerisTest.addFlights([
                {name: "b1", inspection: "Boiler", date: "2024-03-03T10:00:00Z"},
                {name: "t2", inspection: "Tank", date: "2024-03-04T10:00:00Z"},
                {name: "b3", inspection: "Boiler", date: "2024-03-05T10:00:00Z"}
            ], false)
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", 3)
            page.flightList.sortItem.setOrdering(data.ordering)
            waitForRendering(page)
            var headings = findAllNamed(list.contentItem, "sectionArrow", []).filter(function (arrow) {
                return arrow.visible
            }).map(function (arrow) { return arrow.parent.children[1].text })
            headings.sort()
            compare(headings, ["Boiler", "Tank"])
            if (!data.rows)
                return
            var rows = delegates(list)
            var names = Object.keys(rows).sort(function (a, b) { return rows[a].y - rows[b].y })
            compare(names, data.rows)
        }

        function test_listRowShowsTheFlight() {
            lumerisTest.addFlights([{name: "tagged", inspection: "Tags", number: 7, count: 3, duration: 754,
                                     robotType: "Tarvo 3", thermal: true, radiation: true, lidar: true, mapping: true,
                                     map: true, phase: 2, date: "2024-05-06T07:08:00Z"},
                                    {name: "uncounted", inspection: "Tags", count: -1, date: "2024-05-05T07:08:00Z"}], false)
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", 2)
            var plain = delegates(list).uncounted
            compare(findNamed(plain, "flightTitle").text, "uncounted", "an unknown count shows no number")
            // A tag the flight does not show is not made at all.
            for (var absent of ["thermalTag", "radiationTag", "lidarTag", "mappingTag", "mapTag", "handHeldTag"])
                compare(findNamed(plain, absent), null, absent)
            var row = delegates(list).tagged
            compare(findNamed(row, "flightTitle").text, "3-tagged")
            compare(findNamed(row, "duration").text, "12:34")
            compare(findNamed(row, "date").text, new Date("2024-05-06T07:08:00Z").toLocaleString(Qt.locale(), "MMM. dd, yyyy hh:mm"))
            for (var tag of ["thermalTag", "radiationTag", "lidarTag", "mappingTag", "mapTag", "handHeldTag"])
                verify(findNamed(row, tag).visible, tag)
            compare(findNamed(row, "handHeldTag").tooltip, "Hand held mapping")
            compare(findNamed(row, "droneTag").text, "Tarvo 3")
        }

        function test_deleteIsDisabledWhileTheFlightIsOpen() {
            var uuid = lumerisTest.writeFlights(1)[0]
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", 1)
            var row = list.itemAtIndex(0)
            var button = findNamed(row, "deleteButton")
            var tooltip = row.deleteTooltip
            verify(button.enabled)
            // It says what goes: what the flight names in its folder (its
            // flight file, log and video), and nothing else there, nor what
            // another flight file names.
            var file = lumerisTest.flightFile(uuid)
            var removal = "Removes the flight from the library and deletes what it names in "
                    + file.substring(0, file.lastIndexOf("/")) + ":\nits flight file, its 2 recorded files, "
                    + "its snapshot pictures and map files.\n"
                    + "Other files there, and what another flight file names, are kept."
            compare(tooltip.text, removal)
            var closedArea = findNamed(row, "deleteArea")
            mouseMove(closedArea, closedArea.width / 2, closedArea.height / 2)
            tryCompare(tooltip, "visible", true)
            verify(screenshots.save(page, "library_delete_says_what_goes") !== "")
            mouseMove(page, 5, page.height - 5)
            tryCompare(tooltip, "visible", false)

            mouseClick(row, 300, 20)
            verify(lumerisTest.runTasks())
            tryCompare(host, "previewedFlights", [uuid])
            // The list sorts again once the flight is open: the row may be a new one.
            tryVerify(function () { return !findNamed(list.itemAtIndex(0), "deleteButton").enabled })
            row = list.itemAtIndex(0)
            button = findNamed(row, "deleteButton")
            tooltip = row.deleteTooltip
            compare(tooltip.text, "The flight is currently opened and cannot be removed. Please close it first")
            var area = findNamed(row, "deleteArea")
            mouseMove(area, area.width / 2, area.height / 2)
            tryCompare(tooltip, "visible", true)
            mouseClick(button)
            compare(button.armed, false, "a disabled delete button does not arm")
            verify(screenshots.save(page, "library_open_flight_delete_disabled") !== "")

            lumerisTest.closeAllFlights()
            tryVerify(function () { return findNamed(list.itemAtIndex(0), "deleteButton").enabled })
            compare(list.itemAtIndex(0).deleteTooltip.text, removal)
        }

        function test_mapButtonVisibility_data() {
            return [
                {tag: "Tarvo 2 without map", robotType: "Tarvo 2", map: false, firmware: "", env: EnvForMapping.Ready,
                 condition: undefined, visible: true},
                {tag: "Tarvo 2 with map", robotType: "Tarvo 2", map: true, firmware: "", env: EnvForMapping.Ready,
                 condition: undefined, visible: false},
                {tag: "Tarvo 2, environment to install", robotType: "Tarvo 2", map: false, firmware: "",
                 env: EnvForMapping.InstallRequired, condition: undefined, visible: false},
                {tag: "Tarvo 3, mapping firmware", robotType: "Tarvo 3", map: false, firmware: "2024.02",
                 env: EnvForMapping.Ready, condition: undefined, visible: true},
                {tag: "Tarvo 3, older mapping firmware", robotType: "Tarvo 3", map: false, firmware: "22-20",
                 env: EnvForMapping.Ready, condition: undefined, visible: true},
                {tag: "Tarvo 3, firmware without mapping", robotType: "Tarvo 3", map: false, firmware: "22-10",
                 env: EnvForMapping.Ready, condition: undefined, visible: false},
                {tag: "Tarvo 3, firmware without mapping, condition held", robotType: "Tarvo 3", map: false,
                 firmware: "22-10", env: EnvForMapping.Ready, condition: true, visible: false},
                {tag: "Tarvo 3 with map", robotType: "Tarvo 3", map: true, firmware: "2024.02",
                 env: EnvForMapping.Ready, condition: undefined, visible: false},
                {tag: "Tarvo 3 with map, condition held", robotType: "Tarvo 3", map: true, firmware: "2024.02",
                 env: EnvForMapping.Ready, condition: true, visible: true},
                {tag: "Tarvo 3, condition not held", robotType: "Tarvo 3", map: false, firmware: "2024.02",
                 env: EnvForMapping.Ready, condition: false, visible: false},
                {tag: "Tarvo 3, restart required", robotType: "Tarvo 3", map: false, firmware: "2024.02",
                 env: EnvForMapping.RebootRequired, condition: undefined, visible: false},
                {tag: "Tarvo 3, kernel incompatible", robotType: "Tarvo 3", map: false, firmware: "2024.02",
                 env: EnvForMapping.KernelIncompatible, condition: undefined, visible: false},
                {tag: "unknown drone", robotType: "", map: false, firmware: "2024.02", env: EnvForMapping.Ready,
                 condition: undefined, visible: false}
            ]
        }

        function test_mapButtonVisibility(data) {
            var descriptor = lumerisTest.describeFlight({name: "m", robotType: data.robotType, map: data.map,
                                                         firmware: data.firmware})
            var properties = {descriptor: descriptor, veldramodel: veldramodel}
            if (data.condition !== undefined)
                properties.t3MapCondition = data.condition
            lumerisTest.setMappingEnvironment(data.env)
            compare(veldramodel.mappingEnvSate, data.env)
            var button = createTemporaryObject(mapButton, root, properties)
            compare(button.visible, data.visible)
        }

        function test_mapButtonWhileMapping() {
            var descriptor = lumerisTest.describeFlight({name: "m", robotType: "Tarvo 2"})
            var asked = []
            var button = createTemporaryObject(mapButton, root, {descriptor: descriptor, veldramodel: veldramodel,
                                                                     identifier: "flight_list_map"})
            button.map = function () { asked.push(descriptor.uuid) }
            compare(button.text, "Map")
            compare(button.tooltip, "Start the mapping of the flight")
            mouseClick(button)
            compare(asked, [descriptor.uuid])
            compare(eventNames(), ["flight_list_map"])

            lumerisTest.setMappingInProgress(descriptor.uuid, true)
            compare(button.text, "Processing...")
            compare(button.tooltip, "Mapping is currently in progress...")
            verify(!button.enabled)
            verify(button.visible)
            lumerisTest.setMappingInProgress(descriptor.uuid, false)
            verify(button.enabled)

            // The button follows the mapping environment as it changes.
            lumerisTest.setMappingEnvironment(EnvForMapping.Installing)
            verify(!button.visible)
            lumerisTest.setMappingEnvironment(EnvForMapping.Ready)
            verify(button.visible)
        }

        function test_sortSelectorRemembersUntilReady() {
            var list = veldramodel.flights.flights
            list.ordering = FlightDescriptorListModel.OrderFlightDate
            var sorter = createTemporaryObject(sortItem, root, {model: list, identifier: "sort_test"})
            compare(sorter.orderingStart, list.ordering)
            sorter.setOrdering(FlightDescriptorListModel.OrderFlightName)
            compare(list.ordering, FlightDescriptorListModel.OrderFlightDate, "not applied before the view is ready")
            sorter.setReady()
            compare(list.ordering, FlightDescriptorListModel.OrderFlightName)
            compare(sorter.combo.currentIndex, 2)
            sorter.setOrdering(FlightDescriptorListModel.OrderLastOpenedDate)
            compare(list.ordering, FlightDescriptorListModel.OrderLastOpenedDate)
            compare(sorter.combo.currentIndex, 0)
            sorter.setOrdering(FlightDescriptorListModel.OrderFlightDate)
        }

        function test_choosingAnOrderingScrollsToTheTop() {
            var flights = []
            for (var i = 0; i < 30; ++i)
                flights.push({name: "f" + (i < 10 ? "0" : "") + i, inspection: "Same",
                              date: new Date(Date.UTC(2024, 0, 1 + i)).toISOString().replace(".000", "")})
            lumerisTest.addFlights(flights, false)
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", 30)
            page.flightList.sortItem.setOrdering(FlightDescriptorListModel.OrderFlightDate)
            tryCompare(list.itemAtIndex(0).flightDesc, "flightName", "f29")

            // Chosen in the combo box.
            var combo = page.flightList.sortItem.combo
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            waitForRendering(page)
            var entry = combo.popup.contentItem.itemAtIndex(2)
            verify(entry)
            mouseClick(entry)
            compare(veldramodel.flights.flights.ordering, FlightDescriptorListModel.OrderFlightName)
            tryCompare(list.itemAtIndex(0).flightDesc, "flightName", "f00")
            verify(eventNames().indexOf("flight_grid_combo") >= 0)

            // Another choice, made far down the list, brings the list back to its top.
            list.positionViewAtEnd()
            verify(list.contentY > 1000)
            page.flightList.sortItem.setOrdering(FlightDescriptorListModel.OrderFlightDate)
            tryCompare(list, "contentY", list.originY)
            compare(combo.currentIndex, 1)
        }

        // The page opens at its top: its title, "Open flight..." and the
        // sort selector are on screen, with or without flights to list.
        function test_inspectionsOpenAtTheirHeader_data() {
            return [{ tag: "no flight", flights: 0 }, { tag: "a long list", flights: 30 }]
        }
        function test_inspectionsOpenAtTheirHeader(data) {
            var flights = []
            for (var i = 0; i < data.flights; ++i)
                flights.push({name: "f" + (i < 10 ? "0" : "") + i, inspection: "Same",
                              date: new Date(Date.UTC(2024, 0, 1 + i)).toISOString().replace(".000", "")})
            if (flights.length > 0)
                lumerisTest.addFlights(flights, false)
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", data.flights)
            waitForRendering(page)
            compare(list.contentY, list.originY, "the list is scrolled past its header")
            for (var name of ["chapterTitle", "openFlightButton"]) {
                var item = findNamed(list.headerItem, name)
                verify(item && item.visible, name)
                verify(item.mapToItem(list, 0, 0).y >= 0, name + " is above the list's top")
            }
            verify(page.flightList.sortItem.mapToItem(list, 0, 0).y >= 0, "the sort selector is above the list's top")
        }

        // A grid made over flights already listed (the library at start-up)
        // shows its title from its first frame on: its header is not left
        // above its top until a later frame.
        function test_aGridMadeOverListedFlightsDrawsItsTitleFirst() {
            var flights = []
            for (var i = 0; i < 30; ++i)
                flights.push({name: "g" + (i < 10 ? "0" : "") + i, inspection: "Same",
                              date: new Date(Date.UTC(2024, 0, 1 + i)).toISOString().replace(".000", "")})
            lumerisTest.addFlights(flights, false)
            var window = root.Window.window
            var firstFrame = null
            var grid = null
            var record = function () {
                if (grid && firstFrame === null)
                    firstFrame = grid.gridView.contentY - grid.gridView.originY
            }
            window.frameSwapped.connect(record)
            grid = createTemporaryObject(titledGrid, root, {width: 1300, height: 800, identifier: "first_frame_test",
                                                            model: veldramodel.flights.flights, veldramodel: veldramodel})
            tryVerify(function () { return firstFrame !== null })
            window.frameSwapped.disconnect(record)
            compare(grid.gridView.count, 30)
            compare(firstFrame, 0, "the first frame is scrolled past the grid's title")
            var title = findNamed(grid.gridView.headerItem, "gridTitle")
            verify(title.mapToItem(grid.gridView, 0, 0).y >= 0, "the title is above the grid's top")
        }

        function test_gridColumns_data() {
            return [
                {tag: "narrower than a tile", width: 450, columns: 1},
                {tag: "one tile", width: 1100, columns: 1},
                {tag: "two tiles", width: 1200, columns: 2},
                {tag: "three tiles", width: 1900, columns: 3}
            ]
        }

        function test_gridColumns(data) {
            var grid = createTemporaryObject(gridView, root, {width: data.width, height: 400, identifier: "grid_test"})
            compare(grid.columns, data.columns)
            compare(grid.tileWidth, data.width / data.columns)
            compare(grid.gridView.cellWidth, data.width / data.columns - 10)
        }

        function test_tilesOpenFlightsAndFolders() {
            lumerisTest.setMappingEnvironment(EnvForMapping.Ready)
            var uuid = lumerisTest.writeFlights(1)[0]
            lumerisTest.addFlights([{name: "tile", inspection: "", robotType: "Tarvo 2", date: "2020-01-01T00:00:00Z"}],
                                   false)
            var grid = createTemporaryObject(gridView, root, {width: 1300, height: 800, identifier: "recent_test",
                                                                  model: veldramodel.flights.flights,
                                                                  veldramodel: veldramodel})
            tryCompare(grid.gridView, "count", 2)
            waitForRendering(grid)
            var tiles = delegates(grid.gridView)
            var tile = tiles.tile
            compare(findNamed(tile, "inspection").text, "Inspection:  - ")
            verify(screenshots.save(grid, "library_grid") !== "")

            var link = findNamed(tile, "explorerLink")
            mouseClick(link)
            compare(lumerisTest.openedUrls().slice(-1), ["file://" + tile.flightDesc.rootPath])
            // No tile holds a pop-up of its own before it has something to say.
            for (var shown in tiles)
                compare(tiles[shown].explorerMessage, null, shown)
            // Nothing on the computer could show the folder: the tile says so
            // where the user clicked.
            tile.launcher.failed(tile.flightDesc.rootPath)
            tryCompare(tile.explorerMessage, "visible", true)
            compare(tile.explorerMessage.text, "No file manager was found to open " + tile.flightDesc.rootPath)
            verify(screenshots.save(grid, "library_grid_no_file_manager") !== "")
            tile.explorerMessage.close()

            var map = findNamed(tile, "mapButton")
            verify(map.visible)
            map.map = function () {}
            mouseClick(map)
            verify(eventNames().indexOf("flight_delegate_map") >= 0)

            var written = null
            for (var name in tiles)
                if (tiles[name].flightDesc.uuid === uuid)
                    written = tiles[name]
            mouseClick(written, 400, 20)
            verify(lumerisTest.runTasks())
            tryVerify(function () { return veldramodel.flightsOpened.model.rowCount() === 1 })
            tryCompare(host, "previewedFlights", [])
        }

        function test_rowIdentifiers() {
            lumerisTest.addFlights([{name: "row", inspection: "Ids", robotType: "Tarvo 2"}], false)
            var page = inspectionsPage()
            var list = page.flightList.listView
            tryCompare(list, "count", 1)
            var row = list.itemAtIndex(0)
            mouseMove(row, 300, 20)
            var explorer = findNamed(row, "explorerButton")
            tryCompare(explorer, "visible", true)
            waitForItemPolished(explorer.parent)
            mouseClick(explorer)
            compare(lumerisTest.openedUrls().slice(-1), ["file://" + row.flightDesc.rootPath])
            row.launcher.failed(row.flightDesc.rootPath)
            tryCompare(row.explorerMessage, "visible", true)
            compare(row.explorerMessage.text, "No file manager was found to open " + row.flightDesc.rootPath)
            verify(screenshots.save(page, "library_list_no_file_manager") !== "")
            row.explorerMessage.close()
            var map = findNamed(row, "mapButton")
            map.map = function () {}
            mouseClick(map)

            var open = findNamed(page, "openFlightButton")
            mouseClick(open)
            page.flightDialog.close()
            page.openFlightFile("file://" + lumerisTest.rootFolder + "/missing.ekvo")
            verify(lumerisTest.runTasks())

            var names = eventNames()
            for (var id of ["flight_delegate_open_explorer", "flight_list_map", "inspection_page_open_existing_from_ekvo"])
                verify(names.indexOf(id) >= 0, id)
        }
    }
}
