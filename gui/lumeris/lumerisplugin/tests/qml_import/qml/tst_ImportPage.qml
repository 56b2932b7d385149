import QtQuick
import QtTest
import Lumeris 1.0

// The Import page and its two list pages over the real importer models of
// the test world: drones driven through the test detector and creator,
// flights to import put in the flight manager's list.
Item {
    id: root
    width: 1600
    height: 1000

    TestCase {
        id: testCase
        name: "ImportPage"
        when: windowShown

        Component {
            id: rootModel
            VeldraModel {}
        }
        Component {
            id: tarvo2Connect
            Tarvo2ConnectItem {}
        }
        SignalSpy {
            id: copySpy
            signalName: "copyFlights"
        }
        SignalSpy {
            id: actionSpy
        }

        property var veldramodel: null
        property var host: null
        property var importer2: null
        property var importer3: null

        function init() {
            lumerisTest.disconnectAllDrones()
            lumerisTest.clearFlightLists()
            eventRecorder.clear()
            veldramodel = createTemporaryObject(rootModel, root)
            var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
            compare(component.status, Component.Ready, component.errorString())
            host = createTemporaryObject(component, root, {width: root.width, height: root.height})
            host.veldramodel = veldramodel
            importer2 = veldramodel.createTarvo2ImporterModel(host)
            importer3 = veldramodel.createTarvo3ImporterModel(host)
        }

        function cleanup() {
            lumerisTest.disconnectAllDrones()
            verify(lumerisTest.runTasks())
        }

        function importPage() {
            var page = host.load("qrc:/qml/view/importflightpage-view.qml",
                                 {veldramodel: veldramodel, importerTarvo2: importer2, importerTarvo3: importer3,
                                  width: 1500, height: 1000})
            verify(page)
            return page
        }

        function findNamed(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var children = item.children
            for (var i = 0; i < children.length; ++i) {
                var found = findNamed(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function eventNames() {
            return eventRecorder.events.map(function (event) { return event.name })
        }

        // The rows of the flight list that exist now, by flight name.
        function rows(listPage) {
            var list = listPage.flightList.listView
            var found = {}
            for (var i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                var row = list.itemAtIndex(i)
                verify(row, "row " + i)
                found[row.flightDesc.flightName] = row
            }
            list.positionViewAtBeginning()
            return found
        }

        // Ticks the listed flights of that name through their models.
        function select(names) {
            var model = importer3.flightToImport.model
            for (var i = 0; i < model.rowCount(); ++i) {
                var flight = model.get(i).modelData
                if (names.indexOf(flight.flightName) >= 0)
                    flight.selected = true
            }
        }

        // Drone 1 connected and ready for import, its search done.
        function readyDrone() {
            verify(lumerisTest.connectDrone(1))
            lumerisTest.setDroneState(1, {logbook: true, avionics: true, camera: true, obc: true})
            verify(importer3.connected)
            verify(lumerisTest.runTasks())
        }

        // Puts drone 1 in a state: "none", "detected" (its handshake running),
        // or connected with the readiness of `state`.
        function setDrone(drone, state) {
            if (drone === "detected") {
                lumerisTest.detectDrone(1)
            } else if (drone === "connected") {
                verify(lumerisTest.connectDrone(1))
                lumerisTest.setDroneState(1, state)
                verify(lumerisTest.runTasks())
            }
        }

        // What the Import page shows for each state of the importers: the newer
        // model's status and its colour, where the page is, and on the list
        // page the row status lines and the action buttons with their counts.
        function test_importerStates_data() {
            var notReady = {logbook: false, avionics: false, camera: false, obc: false, obcLoginFailed: false}
            var ready = {logbook: true, avionics: true, camera: true, obc: true, obcLoginFailed: false}
            var flights = [
                {name: "new", robotType: "Tarvo 3", phase: 1, video: true, duration: 62},
                {name: "imported", robotType: "Tarvo 3", phase: 1, video: true, duration: 62, importState: 3},
                {name: "importing", robotType: "Tarvo 3", phase: 1, video: true, duration: 62, importState: 2},
                {name: "novideo", robotType: "Tarvo 3", phase: 1, video: false, duration: 62},
                {name: "zerolength", robotType: "Tarvo 3", phase: 1, video: true, duration: 0},
                {name: "handheldzero", robotType: "Tarvo 3", phase: 2, video: true, duration: 0},
                {name: "idle", robotType: "Tarvo 3", phase: 0, video: false, duration: 0},
                {name: "nodebug", robotType: "Tarvo 3", phase: 1, video: true, duration: 62, debugMissing: true},
                {name: "importednovideo", robotType: "Tarvo 3", phase: 1, video: false, duration: 62, importState: 3},
                {name: "oldermodel", robotType: "Tarvo 2", phase: 1, video: true, duration: 62}
            ]
            var lines = {
                "new": "New", "imported": "Imported", "importing": "Importing...", "novideo": "New\nNo video",
                "zerolength": "New\nVideo length error", "handheldzero": "New", "idle": "New",
                "nodebug": "New\nDebug files missing", "importednovideo": "Imported\nNo video"
            }
            return [
                {tag: "no drone", drone: "none", state: notReady, text: "Not connected", color: "window",
                 listShown: false},
                {tag: "handshake running", drone: "detected", state: notReady, text: "Connecting...", color: "#0094ff",
                 listShown: false},
                {tag: "connected, nothing ready", drone: "connected", state: notReady,
                 text: "Connected...\n- Downloading flight logbook\n- Avionics SD card not detected"
                       + "\n- Camera SD card not detected\n- OBC SSD not detected",
                 color: "#fffa7c", listShown: false},
                {tag: "connected, onboard computer refused", drone: "connected",
                 state: {logbook: false, avionics: true, camera: true, obc: false, obcLoginFailed: true},
                 text: "Connected...\n- Downloading flight logbook\n- OBC SSD not detected\n- Issue accessing OBC SSD",
                 color: "#fffa7c", listShown: false},
                {tag: "connected, logbook done, camera missing", drone: "connected",
                 state: {logbook: true, avionics: true, camera: false, obc: true, obcLoginFailed: false},
                 text: "Ready", color: "#26cd21", listShown: true, flights: [], selected: [], lines: {},
                 buttons: null},
                {tag: "ready, two ticked", drone: "connected", state: ready, text: "Ready", color: "#26cd21",
                 listShown: true, flights: flights, selected: ["new", "novideo"], lines: lines,
                 buttons: ["DELETE (2)", "IMPORT & DELETE (2)", "IMPORT (2)"]},
                {tag: "ready, none ticked", drone: "connected", state: ready, text: "Ready", color: "#26cd21",
                 listShown: true, flights: flights, selected: [], lines: lines, buttons: null}
            ]
        }

        function test_importerStates(data) {
            var page = importPage()
            var connect = findNamed(page, "tarvo3Connect")
            setDrone(data.drone, data.state)
            if (!data.listShown) {
                compare(connect.statusText, data.text)
                compare(findNamed(connect, "status").text, data.text)
                var expected = data.color === "window" ? connect.palette.windowText : Qt.color(data.color)
                verify(Qt.colorEqual(findNamed(connect, "statusFrame").border.color, expected))
                verify(Qt.colorEqual(findNamed(connect, "status").color, expected))
                compare(findNamed(connect, "importButton").enabled, false)
                compare(page.stack.depth, 1)
                waitForRendering(page)
                verify(screenshots.save(page, "import_status_" + data.tag.replace(/[ ,]+/g, "_")) !== "")
                return
            }
            // Ready: the page has moved on to the drone's list.
            compare(connect.statusText, data.text)
            verify(Qt.colorEqual(connect.statusColor, data.color))
            tryCompare(page.stack, "depth", 2)
            var listPage = page.stack.currentItem
            compare(importer3.flightToImport.robotType, DroneSpecType.Tarvo3)

            importer3.importDebug = true
            var uuids = lumerisTest.addFlights(data.flights, true)
            var byName = {}
            for (var i = 0; i < data.flights.length; ++i)
                byName[data.flights[i].name] = uuids[i]
            var shown = data.flights.filter(function (flight) { return flight.robotType === "Tarvo 3" })
            tryCompare(listPage.flightList.listView, "count", shown.length)
            select(data.selected)
            waitForRendering(listPage)
            var found = rows(listPage)
            for (var name in data.lines) {
                verify(found[name], name)
                compare(found[name].statusText, data.lines[name], name)
                compare(findNamed(found[name], "statusCell").font.bold, found[name].highlighted, name)
            }
            verify(found.oldermodel === undefined || shown.length === data.flights.length)
            if (found.importing) {
                verify(!findNamed(found.importing, "check").visible)
                verify(!findNamed(found.importing, "importButton").enabled)
                verify(findNamed(found.imported, "openButton").visible)
                verify(!findNamed(found.imported, "importButton").visible)
                verify(!found.imported.highlighted)
            }

            var control = listPage.controlItem
            if (data.buttons === null) {
                verify(!control.visible)
            } else {
                verify(control.visible)
                compare([findNamed(control, "deleteButton").text, findNamed(control, "moveButton").text,
                         findNamed(control, "copyButton").text], data.buttons)
            }
            verify(screenshots.save(page, "import_list_" + data.tag.replace(/[ ,]+/g, "_")) !== "")
        }

        // In the smallest window (1000 x 600, less the navigation bar and the
        // title bar) the page fits: no tip runs into the older model's column
        // or under a button (the screenshot's check).
        function test_smallestWindow() {
            var page = host.load("qrc:/qml/view/importflightpage-view.qml",
                                 {veldramodel: veldramodel, importerTarvo2: importer2, importerTarvo3: importer3,
                                  width: 760, height: 560})
            verify(page)
            waitForRendering(page)
            verify(screenshots.save(page, "import_status_smallest_window") !== "")
        }

        function test_pluggingAndUnpluggingTheDrone() {
            var page = importPage()
            compare(page.stack.depth, 1)
            verify(lumerisTest.connectDrone(1))
            compare(page.stack.depth, 1, "not before the drone is ready")
            lumerisTest.setDroneState(1, {logbook: true, avionics: true, camera: true, obc: true})
            tryCompare(page.stack, "depth", 2)
            compare(page.stack.currentItem.importer, importer3)
            // A second drone does not stack a second list page.
            verify(lumerisTest.connectDrone(2))
            compare(page.stack.depth, 2)
            lumerisTest.disconnectDrone(1)
            lumerisTest.disconnectDrone(2)
            tryCompare(page.stack, "depth", 1)
            compare(findNamed(page, "tarvo3Connect").statusText, "Not connected")
        }

        function test_aReadyDroneOpensItsListAtOnce() {
            readyDrone()
            var page = importPage()
            compare(page.stack.depth, 2)
            var listPage = page.stack.currentItem
            var uuid = lumerisTest.writeFlights(1)[0]
            veldramodel.openFlight(lumerisTest.flightFile(uuid))
            verify(lumerisTest.runTasks())
            tryVerify(function () { return host.previewedFlights.indexOf(uuid) >= 0 })
            lumerisTest.closeAllFlights()
            mouseClick(findNamed(listPage, "backButton"))
            compare(page.stack.depth, 1)
        }

        // With no candidate folder of the other kind, a browsed log folder
        // serves the videos too (a drive may hold both); a video folder is
        // not where the logs are, so the log folder stays to be chosen. Later
        // choices stay apart.
        function test_folderFillIn_data() {
            return [
                {tag: "logs first", first: "logsBrowser", second: "videosBrowser", fills: true},
                {tag: "videos first", first: "videosBrowser", second: "logsBrowser", fills: false}
            ]
        }

        function test_folderFillIn(data) {
            if (importer2.candidateLogsPaths.length > 0 || importer2.candidateVideosPaths.length > 0)
                skip("this machine has drives holding drone folders")
            var item = createTemporaryObject(tarvo2Connect, root, {model: importer2, veldramodel: veldramodel,
                                                                       width: 500})
            verify(item.logsEmpty && item.videosEmpty)
            var first = lumerisTest.rootFolder + "/first"
            var second = lumerisTest.rootFolder + "/second"
            var logsFirst = data.first === "logsBrowser"
            findNamed(item, data.first).accepted("file://" + first)
            compare(logsFirst ? item.logPathSelected : item.videoPathSelected, first)
            compare(logsFirst ? item.videoPathSelected : item.logPathSelected, data.fills ? first : "")
            compare(importer2.candidateVideosPaths[importer2.selectedVideosPathIndex], first)
            if (data.fills)
                compare(importer2.candidateLogsPaths[importer2.selectedLogsPathIndex], first)
            else
                compare(importer2.candidateLogsPaths, [])

            findNamed(item, data.second).accepted("file://" + second)
            compare(logsFirst ? item.logPathSelected : item.videoPathSelected, first)
            compare(logsFirst ? item.videoPathSelected : item.logPathSelected, second)
            findNamed(item, data.first).accepted("file://" + first + "/again")
            compare(logsFirst ? item.logPathSelected : item.videoPathSelected, first + "/again")
            compare(logsFirst ? item.videoPathSelected : item.logPathSelected, second)
            compare(importer2.candidateLogsPaths[importer2.selectedLogsPathIndex], item.logPathSelected)
            compare(importer2.candidateVideosPaths[importer2.selectedVideosPathIndex], item.videoPathSelected)
        }

        function test_olderModelListPage() {
            var page = importPage()
            var connect = findNamed(page, "tarvo2Connect")
            var button = findNamed(connect, "importButton")
            verify(!button.enabled)
            lumerisTest.addFlights([{name: "old", robotType: "Tarvo 2", phase: 1, video: true, duration: 30},
                                    {name: "older", robotType: "Tarvo 2", phase: 1, video: false, duration: 30},
                                    {name: "newer", robotType: "Tarvo 3", phase: 1, video: true, duration: 30}], true)
            tryCompare(button, "enabled", true)
            mouseClick(button)
            compare(page.stack.depth, 2)
            var listPage = page.stack.currentItem
            compare(importer2.flightToImport.robotType, DroneSpecType.Tarvo2)
            // Only the older model's flights with video.
            tryCompare(listPage.flightList.listView, "count", 1)
            compare(listPage.flightList.listView.itemAtIndex(0).flightDesc.flightName, "old")
            waitForRendering(listPage)
            verify(screenshots.save(page, "import_tarvo2_list") !== "")
            // The check boxes are drawn in the page's text colour (not the
            // style's default, black on the dark page).
            var all = findNamed(listPage, "checkAll")
            verify(Qt.colorEqual(all.color, listPage.palette.windowText), all.color + " vs " + listPage.palette.windowText)
            // So is the back arrow, with nothing behind it.
            var back = findNamed(listPage, "backButton")
            verify(Qt.colorEqual(back.textColor, listPage.palette.windowText), "back arrow " + back.textColor)

            // A destination, browsed or chosen from the list, becomes the import
            // folder; the logs and videos selection stays.
            var logsIndex = importer2.selectedLogsPathIndex
            var videosIndex = importer2.selectedVideosPathIndex
            var destination = lumerisTest.rootFolder + "/destination"
            listPage.destination.accepted("file://" + destination)
            compare(importer2.importPath, destination)
            compare(importer2.importPaths, [destination])
            listPage.destination.activated(0)
            compare(importer2.importPath, destination)
            compare(importer2.selectedLogsPathIndex, logsIndex)
            compare(importer2.selectedVideosPathIndex, videosIndex)

            mouseClick(findNamed(listPage, "refreshButton"))
            verify(eventNames().indexOf("import_search_flights") >= 0)
            mouseClick(findNamed(listPage, "backButton"))
            compare(page.stack.depth, 1)
        }

        // Flights found whose videos were not found are hidden from the older
        // model's list; when none is left to show, the list says why (a log
        // folder chosen, whose flights wait for the video folder).
        function test_olderModelListSaysWhyItIsEmpty_data() {
            var old = function(name, video) { return {name: name, robotType: "Tarvo 2", phase: 1, video: video, duration: 30} }
            var newer = {name: "newer", robotType: "Tarvo 3", phase: 1, video: false, duration: 30}
            return [
                {tag: "three without video", flights: [old("a", false), old("b", false), old("c", false), newer],
                 shown: 0, note: "3 flights found without their videos: choose the video folder"},
                {tag: "one without video", flights: [old("a", false), newer],
                 shown: 0, note: "1 flight found without its video: choose the video folder"},
                {tag: "one with video", flights: [old("a", true), old("b", false)], shown: 1, note: ""},
            ]
        }
        function test_olderModelListSaysWhyItIsEmpty(data) {
            var page = importPage()
            var button = findNamed(findNamed(page, "tarvo2Connect"), "importButton")
            lumerisTest.addFlights(data.flights, true)
            tryCompare(button, "enabled", true)
            mouseClick(button)
            var listPage = page.stack.currentItem
            var list = listPage.flightList.listView
            tryCompare(list, "count", data.shown)
            var note = findNamed(listPage, "withoutVideoNote")
            verify(note, "the list has no place for a note on flights without video")
            compare(note.visible, data.note !== "")
            if (data.note === "")
                return
            compare(note.text, data.note)
            // In the list's place, above the destination.
            var destination = listPage.destination
            verify(note.mapToItem(listPage, 0, note.height).y <= destination.mapToItem(listPage, 0, 0).y)
            waitForRendering(listPage)
            verify(screenshots.save(page, "import_tarvo2_without_videos_" + data.tag.replace(/ /g, "_")) !== "")
        }

        function test_selectionActions() {
            readyDrone()
            var page = importPage()
            var listPage = page.stack.currentItem
            var uuids = lumerisTest.addFlights([
                {name: "one", robotType: "Tarvo 3", phase: 1, video: true, duration: 5, inspection: "A"},
                {name: "two", robotType: "Tarvo 3", phase: 1, video: true, duration: 5, inspection: "A"},
                {name: "done", robotType: "Tarvo 3", phase: 1, video: true, duration: 5, inspection: "B", importState: 3}
            ], true)
            var list = listPage.flightList
            tryCompare(list.listView, "count", 3)
            waitForRendering(listPage)
            var control = listPage.controlItem
            verify(!control.visible)

            var all = findNamed(list, "checkAll")
            mouseClick(all)
            compare(importer3.flightToImport.numberSelected, 2, "the imported flight is not ticked")
            compare(all.checkState, Qt.Checked)
            verify(control.visible)
            compare(findNamed(control, "copyButton").text, "IMPORT (2)")

            var found = rows(listPage)
            mouseClick(findNamed(found.one, "check"))
            compare(importer3.flightToImport.numberSelected, 1)
            compare(all.checkState, Qt.PartiallyChecked)
            compare(findNamed(control, "moveButton").text, "IMPORT & DELETE (1)")
            mouseClick(all)
            compare(importer3.flightToImport.numberSelected, 2)
            mouseClick(all)
            compare(importer3.flightToImport.numberSelected, 0)
            verify(!control.visible)

            // The two-step buttons act once their delay has run out.
            mouseClick(findNamed(found.two, "check"))
            var copy = findNamed(control, "copyButton")
            copy.cancelTime = 50
            copySpy.target = importer3.flightToImport
            copySpy.clear()
            mouseClick(copy)
            verify(copy.armed)
            copySpy.wait(5000)
            compare(copySpy.signalArguments[0][0], [uuids[1]])
            verify(lumerisTest.runTasks())

            var names = eventNames()
            for (var id of ["import_check_all", "flight_descriptor_list_copy"])
                verify(names.indexOf(id) >= 0, id)
        }

        function test_rowButtons() {
            var uuids = lumerisTest.addFlights([
                {name: "fresh", robotType: "Tarvo 3", phase: 1, video: true, duration: 5, log: "/drone/logs/fresh.log"},
                {name: "kept", robotType: "Tarvo 3", phase: 1, video: true, duration: 5, importState: 3}], true)
            var listPage = host.load("qrc:/qml/view/tarvo3import-page.qml",
                                     {importer: importer3, veldramodel: veldramodel, width: 1500, height: 900})
            tryCompare(listPage.flightList.listView, "count", 2)
            waitForRendering(listPage)
            var found = rows(listPage)
            mouseMove(found.fresh, 400, 10)
            tryCompare(found.fresh.logTooltip, "visible", true)
            compare(found.fresh.logTooltip.text, "/drone/logs/fresh.log")
            mouseMove(findNamed(found.fresh, "importButton"))
            tryCompare(found.fresh.logTooltip, "visible", false)

            mouseClick(findNamed(found.fresh, "importButton"))
            mouseClick(findNamed(found.kept, "openButton"))
            var remove = findNamed(found.fresh, "deleteButton")
            remove.cancelTime = 50
            mouseClick(remove)
            verify(lumerisTest.runTasks())
            var names = eventNames()
            for (var id of ["flight_descriptor_delegate_import", "flight_descriptor_delegate_open",
                            "flight_descriptor_delegate_delete"])
                verify(names.indexOf(id) >= 0, id)
            compare(uuids.length, 2)
        }

        // Closes the folder dialog a browse button opened.
        function closeDialog(browseButton) {
            for (var i = 0; i < browseButton.children.length; ++i) {
                var child = browseButton.children[i]
                if (child.item !== undefined && child.item !== null && child.item.close !== undefined)
                    child.item.close()
            }
        }

        // Every control of the older model's list page reports its use by its identifier.
        function test_controlsReportTheirUse() {
            if (importer2.candidateLogsPaths.length > 0 || importer2.candidateVideosPaths.length > 0)
                skip("this machine has drives holding drone folders")
            var listPage = host.load("qrc:/qml/view/tarvo2import-page.qml",
                                     {importer: importer2, veldramodel: veldramodel, width: 1500, height: 900})
            waitForRendering(listPage)
            var head = findNamed(listPage, "importHead")
            var logs = findNamed(head, "logsBrowser")
            var videos = findNamed(head, "videosBrowser")
            for (var browser of [logs, videos, listPage.destination]) {
                mouseClick(browser.browseButton)
                closeDialog(browser.browseButton)
            }
            // A browsed folder fills both kinds and selects it in both combo boxes.
            logs.accepted("file://" + lumerisTest.rootFolder + "/drive")
            compare(logs.combo.currentIndex, 0)
            compare(videos.combo.currentIndex, 0)
            // The destination chosen in its list.
            var combo = listPage.destination.combo
            combo.currentIndex = -1
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            waitForRendering(listPage)
            mouseClick(combo.popup.contentItem.itemAtIndex(0))
            compare(combo.currentIndex, 0)

            // The browsed folders were searched (and held nothing): flights found now.
            verify(lumerisTest.runTasks())
            lumerisTest.addFlights([{name: "a", robotType: "Tarvo 2", phase: 1, video: true, duration: 30},
                                    {name: "b", robotType: "Tarvo 2", phase: 1, video: true, duration: 30}], true)
            tryCompare(listPage.flightList.listView, "count", 2)
            var list = importer2.flightToImport
            // Moving leaves the flights listed (their files are missing); removing takes them.
            for (var action of [{button: "moveButton", signal: "moveFlights"},
                                {button: "deleteButton", signal: "removeFlights"}]) {
                list.selectAll(true)
                waitForItemPolished(listPage.controlItem)
                var button = findNamed(listPage.controlItem, action.button)
                button.cancelTime = 50
                actionSpy.target = list
                actionSpy.signalName = action.signal
                actionSpy.clear()
                mouseClick(button)
                actionSpy.wait(5000)
                compare(actionSpy.signalArguments[0][0].length, 2, action.signal)
                verify(lumerisTest.runTasks())
                list.selectAll(false)
            }

            var names = eventNames()
            for (var id of ["import_browse_logs", "import_browse_video", "import_browse_destination",
                            "import_log_combo", "import_video_combo", "import_destination_combo",
                            "flight_descriptor_list_delete", "flight_descriptor_list_move"])
                verify(names.indexOf(id) >= 0, id)
        }

        function test_headControls() {
            readyDrone()
            var listPage = host.load("qrc:/qml/view/tarvo3import-page.qml",
                                     {importer: importer3, veldramodel: veldramodel, width: 1500, height: 900})
            var head = findNamed(listPage, "importHead")
            var idle = findNamed(head, "listIdle")
            var debug = findNamed(head, "importDebug")
            compare(idle.checked, importer3.listIdle)
            compare(debug.checked, importer3.importDebug)
            var debugBefore = importer3.importDebug
            mouseClick(debug)
            compare(importer3.importDebug, !debugBefore)
            compare(listPage.flightList.debugFilesRequired, importer3.importDebug)
            mouseClick(idle)
            verify(importer3.listIdle)
            mouseClick(idle)
            verify(!importer3.listIdle)
            mouseClick(debug)
            compare(importer3.importDebug, debugBefore)
        }
    }
}
