import QtQuick
import QtTest
import Lumeris 1.0

// The summary of an opened flight: the inspection's head, the flight's
// preview and one preview per point of interest.
Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: pageComponent
        MissionPage { anchors.fill: parent }
    }

    TestCase {
        name: "MissionPage"
        when: windowShown

        property var page: null

        function open(options) {
            var flight = flightScreens.makeFlight(options)
            page = createTemporaryObject(pageComponent, root, { flight: flight })
            verify(page)
            waitForRendering(page)
            return flight
        }
        function item(name) {
            var found = findChild(page, name)
            verify(found, name)
            return found
        }
        // The point previews of the page, in order.
        function previews() {
            var found = []
            function walk(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    if (item.children[i].poiId !== undefined)
                        found.push(item.children[i])
                    walk(item.children[i])
                }
            }
            walk(page)
            return found
        }

        function cleanup() {
            if (page)
                page.destroy()
            page = null
            wait(0)
            flightScreens.clear()
            eventRecorder.clear()
        }

        function test_head_edits_the_inspection_name() {
            var flight = open({ inspection: "Boiler 3", name: "North wall" })
            var name = item("inspectionName")
            compare(name.text, "Boiler 3")
            compare(name.font.pixelSize, 32)
            verify(name.font.bold)
            name.textEdited("Boiler 4")
            compare(flight.descriptor.inspectionName, "Boiler 4")
            compare(item("inspectionDate").text,
                    flight.descriptor.date.toLocaleDateString(Qt.locale(), Locale.ShortFormat))
        }

        function test_annotations_title_counts_the_snapshots_data() {
            return [
                { tag: "none", pois: [], title: "0 Annotation" },
                { tag: "one", pois: ["p1"], title: "1 Annotation" },
                { tag: "two", pois: ["p1", "p2"], title: "2 Annotations" },
            ]
        }
        function test_annotations_title_counts_the_snapshots(data) {
            open({ pois: data.pois })
            compare(item("annotations").title, data.title)
            compare(previews().length, data.pois.length)
        }

        // (With a video, so that the points' pictures come from it: a point
        // without a picture asks for none.)
        function test_point_previews_load_pictures_only_while_shown() {
            var flight = open({ pois: ["p1", "p2"], videoSeconds: 3 })
            var shown = previews()
            compare(shown.map(function(p) { return p.poiId }).sort(), ["p1", "p2"])
            for (var i = 0; i < shown.length; ++i) {
                verify(shown[i].poi)
                compare(shown[i].poi.id, shown[i].poiId)
                verify(shown[i].loadImage)
                var tile = findChild(shown[i], "snapshotTile")
                verify(tile)
                // Asked for once the picture has come from the video.
                var snapshot = shown[i].poi.snapshots.proxy.data(shown[i].poi.snapshots.proxy.index(0, 0), 257)
                tryVerify(function() { return snapshot.pictureShown }, 20000)
                compare(String(tile.source), "image://snapshot/" + snapshot.tileId)
            }
            screenshots.save(page, "mission_page")
            page.visible = false
            for (i = 0; i < shown.length; ++i) {
                verify(!shown[i].loadImage)
                compare(String(findChild(shown[i], "snapshotTile").source), "")
            }
        }

        // A flight of hundreds of points makes the previews on screen and
        // near it only, so their pictures are asked for first; scrolled to
        // the end, the last ones are made and show their pictures while the
        // first ones are gone with their requests.
        function test_many_points_are_made_as_they_come_into_view() {
            var ids = []
            for (var i = 0; i < 500; ++i)
                ids.push("p" + (1000 + i))
            open({ pois: ids, pictures: true })
            var made = previews()
            var asking = made.filter(function(p) { return String(findChild(p, "snapshotTile").source) !== "" })
            verify(made.length > 0 && made.length < 60, made.length + " previews made")
            verify(asking.length > 0 && asking.length < 60, asking.length + " pictures asked for")
            var list = item("annotationList")
            var top = list.itemAt(list.width / 2, list.contentY + list.headerItem.height + 5)
            verify(top && made.indexOf(top) >= 0, "the first preview on screen is made")
            tryCompare(findChild(top, "snapshotTile"), "status", Image.Ready)

            list.positionViewAtEnd()
            var last = null
            tryVerify(function() { last = list.itemAtIndex(list.count - 1); return last !== null })
            waitForRendering(page)
            verify(last.y + last.height > list.contentY && last.y < list.contentY + list.height, "the last one is on screen")
            tryCompare(findChild(last, "snapshotTile"), "status", Image.Ready)
            verify(list.itemAtIndex(0) === null, "the first ones are gone")
            verify(previews().length < 60, previews().length + " previews made")
            screenshots.save(page, "mission_page_many_points_end")
        }

        function test_flight_preview() {
            var flight = open({ name: "North wall", number: 4, durationSeconds: 75.4 })
            var preview = item("flightPreview")
            var selected = []
            page.flightSelected.connect(function(uuid) { selected.push(uuid) })
            mouseClick(findChild(preview, "openFlight"))
            compare(selected, [flight.descriptor.uuid])

            compare(findChild(preview, "flightName").text, "North wall")
            findChild(preview, "flightName").textEdited("South wall")
            compare(flight.descriptor.flightName, "South wall")
            compare(findChild(preview, "flightNumber").value, 4)
            findChild(preview, "flightNumber").numberEdited(7)
            compare(flight.descriptor.flightNumber, 7)
            compare(findChild(preview, "flightDuration").text, "01:15")

            var report = findChild(preview, "reportButton")
            compare(report.identifier, "generate_report")
            compare(report.source, "qrc:/icons/export-report.png")
            compare(report.tooltip, "Export a flight report...")
            mouseClick(report)
            compare(eventRecorder.last().name, "generate_report")
            var map = findChild(preview, "mapFlight")
            compare(map.identifier, "flight_preview_map")
            map.click()
            compare(eventRecorder.last().name, "flight_preview_map")
            screenshots.save(preview, "flight_preview")
        }
    }
}
