import QtQuick
import QtTest
import Lumeris 1.0

// The list of points of interest of a flight opened by the real core (a
// 10 s video), with two points made at two video times.
TestCase {
    id: testCase
    name: "PointOfInterestListPanel"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component { id: rootModel; VeldraModel {} }
    Component { id: openedFlight; OpenedFlight {} }
    Component {
        id: panel
        PointOfInterestListPanel { anchors.fill: parent }
    }
    Component {
        id: preview
        PoiPreviewItem { width: 600; loadImage: true }
    }

    property var fixture: null
    property var flight: null

    function initTestCase() {
        fixture = openedFlight.createObject(testCase, { veldramodel: rootModel.createObject(testCase) })
        flight = fixture.open(10, 5)
        verify(flight)
        tryVerify(function() { return flight.video.duration > 9 }, 10000)
        flight.video.seek(2)
        flight.addNewPointOfInterest()
        flight.video.seek(6)
        flight.addNewPointOfInterest()
        tryCompare(flight.pois, "count", 2)
    }

    function makePanel() {
        const list = createTemporaryObject(panel, testCase, { flight: flight })
        verify(list)
        tryCompare(list.list, "count", 2)
        return list
    }

    function row(list, index) {
        list.list.positionViewAtIndex(index, ListView.Beginning)
        tryVerify(function() { return list.list.itemAtIndex(index) !== null }, 5000, "row " + index)
        return list.list.itemAtIndex(index)
    }

    function child(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = child(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_rowIsEditedWhileItHasTheFocus() {
        const list = makePanel()
        const first = row(list, 0)
        verify(!first.editMode)
        verify(child(first, "poiCriticality").visible)
        verify(!child(first, "poiEditor").item)
        mousePress(first, first.width - 5, 5)
        mouseRelease(first, first.width - 5, 5)
        tryVerify(function() { return first.editMode })
        verify(child(first, "poiEditor").item)
        verify(!child(first, "poiCriticality").visible)
        verify(!child(first, "poiTags").visible)
        verify(!child(first, "poiComment").visible)
        screenshots.save(list, "poi_list_editing")
        const second = row(list, 1)
        mousePress(second, second.width - 5, 5)
        mouseRelease(second, second.width - 5, 5)
        tryVerify(function() { return second.editMode })
        verify(!first.editMode)
        verify(child(first, "poiCriticality").visible)
    }

    function test_criticalityNames_data() {
        return [
            { tag: "none", level: 0, name: "None" },
            { tag: "low", level: 1, name: "Low" },
            { tag: "medium", level: 2, name: "Medium" },
            { tag: "high", level: 3, name: "High" },
            { tag: "critical", level: 4, name: "Critical" },
        ]
    }
    function test_criticalityNames(data) {
        const list = makePanel()
        const first = row(list, 0)
        first.poi.criticality = data.level
        compare(child(first, "poiCriticality").text, "Criticality: <b>" + data.name + "</b>")
        compare(list.criticalityName(data.level), data.name)
        compare(list.criticalityName(9), "Undef")
    }

    function test_checkBoxShowsAndHidesThePoint() {
        const list = makePanel()
        const first = row(list, 0)
        const check = child(first, "poiEnabled")
        verify(check)
        compare(check.checked, first.poi.enabled)
        const was = first.poi.enabled
        mouseClick(check)
        compare(first.poi.enabled, !was)
        mouseClick(check)
        compare(first.poi.enabled, was)
    }

    function test_contextPictureRemoved() {
        const list = makePanel()
        const first = row(list, 0)
        const path = panelsTest.addContextPicture(fixture.uuid, first.uid)
        verify(path !== "")
        tryVerify(function() { return child(first, "removePicture") !== null })
        const remove = child(first, "removePicture")
        verify(!remove.visible)
        const picture = remove.parent
        tryCompare(picture.children[0], "status", Image.Ready)
        mouseMove(picture, picture.width / 2, picture.height / 2)
        tryVerify(function() { return remove.visible })
        screenshots.save(list, "poi_list_context_picture")
        // The screenshot's check moves the pointer about: back over the picture.
        mouseMove(picture, picture.width / 2 + 1, picture.height / 2)
        tryVerify(function() { return remove.visible })
        mouseClick(remove)
        compare(eventRecorder.last(), { name: "poi_list_panel_remove", value: "" })
        tryVerify(function() { return child(first, "removePicture") === null })
    }

    // A context picture in a folder whose name holds "#", "?", "%" and a
    // space is shown, decoded at the size of its place.
    function test_contextPictureInAFolderOfAnyNameIsShown() {
        const list = makePanel()
        const first = row(list, 0)
        const path = panelsTest.addContextPicture(fixture.uuid, first.uid, "3d #1? 100% done")
        verify(path !== "")
        try {
            tryVerify(function() { return child(first, "contextPicture") !== null })
            const picture = child(first, "contextPicture")
            tryCompare(picture, "status", Image.Ready)
            verify(Math.abs(picture.sourceSize.width - picture.width) < 1
                   && picture.sourceSize.height === picture.height, picture.sourceSize)
            // Covering its place: 64 × 36 made 133 × 75, not whole.
            compare(picture.implicitHeight, picture.height)
            waitForRendering(picture)
            screenshots.save(list, "poi_list_context_picture_odd_folder")
        } finally {
            flight.removeScreenshot3d(path)
            tryVerify(function() { return child(first, "contextPicture") === null })
        }
    }

    // A point whose picture will not come (logged past the video's end): its
    // row and its preview say "No picture" and ask the image provider for
    // nothing (it would fail with a warning at every open of the flight).
    function test_pointWithoutPictureSaysSoAndAsksForNothing() {
        failOnWarning(/Failed to get image|No picture for/)
        const id = panelsTest.addPointWithoutPicture(fixture.uuid, "Past the end", 500)
        verify(id !== "")
        const list = createTemporaryObject(panel, testCase, { flight: flight })
        try {
            tryCompare(list.list, "count", 3)
            let shown = null
            for (let index = 0; index < 3 && !shown; ++index) {
                if (row(list, index).poi.name === "Past the end")
                    shown = row(list, index)
            }
            verify(shown)
            const noPicture = child(shown, "snapshotNoPicture")
            tryVerify(function() { return noPicture.visible }, 20000)
            compare(noPicture.text, "No picture")
            const tile = child(shown, "snapshotTile")
            compare(String(tile.source), "")
            verify(tile.status !== Image.Loading)

            const item = createTemporaryObject(preview, testCase, { flight: flight, poiId: id })
            tryVerify(function() { return child(item, "snapshotNoPicture") !== null })
            const previewNote = child(item, "snapshotNoPicture")
            tryVerify(function() { return previewNote.visible })
            compare(previewNote.text, "No picture")
            compare(String(child(item, "snapshotTile").source), "")
            list.list.positionViewAtBeginning()
            waitForRendering(list)
            screenshots.save(list, "poi_list_point_without_picture")
        } finally {
            for (let index = 0; index < list.list.count; ++index) {
                const poi = row(list, index).poi
                if (poi.name === "Past the end") {
                    poi.remove()
                    break
                }
            }
            tryCompare(flight.pois, "count", 2)
        }
    }

    function test_exportAllPoints() {
        const list = makePanel()
        const header = list.list.headerItem
        verify(header.visible)
        compare(header.title, "Export all Points of Interest")
        compare(header.text, "Export")
        compare(list.exportFolder, flight.dir)
        // The dialog starts there, whatever the folder's name holds.
        const marked = lumerisTest.rootFolder + "/tank #1? 100% done"
        list.exportFolder = marked
        compare(new URL(String(list.exportDialog.folder)).pathname, marked)
        const folder = lumerisTest.rootFolder + "/poi export"
        list.exportDialog.folder = "file://" + folder
        list.exportDialog.accepted()
        compare(list.exportFolder, folder)
        verify(lumerisTest.runTasks())
        verify(panelsTest.identifyFolder(folder).length > 0)
    }

    function test_stripHasOneTilePerSnapshot() {
        const list = makePanel()
        const first = row(list, 0)
        const strip = child(first, "poiStrip")
        compare(strip.count, first.poi.snapshots.proxy.rowCount())
        compare(child(first, "add3dView").visible, flight.map.hasMap)
    }

    // A point added while its row is shown: its picture comes from the video
    // after the row is there, and the row's tile then shows it (not "No
    // picture"), as the other rows' tiles do.
    function test_newPointsRowShowsItsPictureOnceItArrives() {
        const list = makePanel()
        flight.video.seek(4)
        flight.addNewPointOfInterest()
        try {
            tryCompare(list.list, "count", 3)
            for (let index = 0; index < 3; ++index) {
                const shown = row(list, index)
                const noPicture = child(shown, "snapshotNoPicture")
                const busy = child(shown, "snapshotBusy")
                tryVerify(function() { return !noPicture.visible && !busy.running }, 20000,
                          "row " + index + " (" + shown.poi.name + ") shows its picture")
            }
            list.list.positionViewAtBeginning()
            screenshots.save(list, "poi_list_new_point_picture")
        } finally {
            // The flight keeps the two points the other tests count on.
            for (let index = 0; index < list.list.count; ++index) {
                const poi = row(list, index).poi
                if (poi.name === "POI 3") {
                    poi.remove()
                    break
                }
            }
            tryCompare(flight.pois, "count", 2)
        }
    }
}
