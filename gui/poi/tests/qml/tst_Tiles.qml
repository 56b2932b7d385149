import QtQuick
import QtQml
import QtTest
import Poi 1.0 as Poi

// Snapshot tiles, alone and in the point's snapshot strip: what they show,
// selection, and deletion by key and by menu.
Item {
    id: root
    width: 600
    height: 300

    property QtObject poi: scene.flight.createPointOfInterest(scene.poiId, root)

    Item {
        id: band
        width: 600
        height: 60
    }
    Item {
        id: hiddenBand
        y: 60
        width: 600
        height: 60
        visible: false
    }
    Component {
        id: tileComponent
        Poi.PictureTile { videoOffset: 0.25 }
    }
    Component {
        id: editorComponent
        Poi.PoiEditor { width: 400; poi: root.poi }
    }
    Instantiator {
        id: listed
        model: root.poi.snapshots.proxy
        delegate: QtObject { required property QtObject modelData }
    }
    SignalSpy { id: clicks; signalName: "clicked" }

    function find(item, test) {
        if (!item)
            return null
        if (test(item))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], test)
            if (found)
                return found
        }
        return null
    }
    function descriptionOf(tile) {
        return find(tile, i => i.hasOwnProperty("wrapMode") && i.text === root.poi.name)
    }

    TestCase {
        name: "PoiTiles"
        when: windowShown

        // The model of the point's snapshot `id`, added at `logTime` unless
        // the point has it.
        function snapshot(id, logTime) {
            for (let i = 0; i < listed.count; ++i)
                if (listed.objectAt(i).modelData.snapshotId === id)
                    return listed.objectAt(i).modelData
            scene.addSnapshot(scene.poiId, id, logTime)
            return snapshot(id, logTime)
        }

        function test_tileShowsTheSnapshotAtItsVideoTime() {
            const tile = createTemporaryObject(tileComponent, band, { snapshot: snapshot("shot-1", 1) })
            compare(tile.time, 0.75)
            compare(tile.width, 100)
            compare(tile.height, 60)
            const picture = find(tile, i => i.hasOwnProperty("status") && i.hasOwnProperty("sourceSize")
                                            && String(i.source).startsWith("image://snapshot/"))
            compare(String(picture.source), "image://snapshot/" + tile.snapshot.tileId)
            tryCompare(picture, "status", Image.Ready)
            compare(tile.text, "Crack")
            verify(descriptionOf(tile).visible)
            tile.showDescription = false
            verify(!descriptionOf(tile).visible)
            verify(!tile.hovered)
            mouseMove(tile, 50, 30)
            tryVerify(() => tile.hovered)
            compare(tile.z, 100)
            screenshots.save(tile, "poi-tile")
        }

        // A tile on a page not shown asks for its picture only once shown,
        // so that the pictures on screen come first.
        function test_tileAsksForItsPictureOnceShown() {
            const tile = createTemporaryObject(tileComponent, hiddenBand, { snapshot: snapshot("shot-hidden", 1.2) })
            const picture = find(tile, i => i.hasOwnProperty("status") && i.hasOwnProperty("sourceSize"))
            verify(tile.snapshot.pictureShown)
            compare(String(picture.source), "")
            hiddenBand.visible = true
            compare(String(picture.source), "image://snapshot/" + tile.snapshot.tileId)
            tryCompare(picture, "status", Image.Ready)
            hiddenBand.visible = false
            compare(String(picture.source), "image://snapshot/" + tile.snapshot.tileId, "kept once seen")
        }

        // A new point's tile is shown before its picture comes from the
        // video: it waits for it (busy, asking the provider nothing that
        // would fail), then shows it.
        function test_tileOfAPictureOnItsWayShowsItOnceItArrives() {
            failOnWarning(/Failed to get image from provider/)
            scene.addAwaitedSnapshot(scene.poiId, "shot-late", 2.2)
            const tile = createTemporaryObject(tileComponent, band, { snapshot: snapshot("shot-late", 2.2) })
            const picture = find(tile, i => i.hasOwnProperty("status") && i.hasOwnProperty("sourceSize"))
            const busy = find(tile, i => i.objectName === "pictureBusy")
            verify(tile.snapshot.pictureAwaited)
            verify(busy.running)
            waitForRendering(tile)
            scene.deliverPicture(scene.poiId, "shot-late")
            verify(!tile.snapshot.pictureAwaited)
            compare(String(picture.source), "image://snapshot/" + tile.snapshot.tileId)
            tryCompare(picture, "status", Image.Ready)
            verify(!busy.running)
        }

        // A snapshot whose picture will not come (the video held no frame
        // at its time) or is not shown (its file declares more pixels than
        // the reader decodes): its tile asks the provider for nothing and
        // says why on the tile.
        function test_tileWithoutAPictureSaysWhyAndAsksForNothing_data() {
            return [
                { tag: "noFrame", add: "addSnapshotWithoutPicture", note: "No picture" },
                { tag: "tooLarge", add: "addSnapshotTooLarge", note: "Too large to show: 60000 × 60000 pixels" }
            ]
        }
        function test_tileWithoutAPictureSaysWhyAndAsksForNothing(data) {
            failOnWarning(/Failed to get image|No picture for|Too large/)
            const id = "shot-" + data.tag
            scene[data.add](scene.poiId, id, 2.4)
            const tile = createTemporaryObject(tileComponent, band, { snapshot: snapshot(id, 2.4) })
            verify(!tile.snapshot.pictureAwaited)
            verify(!tile.snapshot.pictureShown)
            const picture = find(tile, i => i.hasOwnProperty("status") && i.hasOwnProperty("sourceSize"))
            compare(String(picture.source), "")
            const note = find(tile, i => i.objectName === "noPicture")
            tryVerify(() => note.visible)
            compare(note.text, data.note)
            verify(!find(tile, i => i.objectName === "pictureBusy").running)
            waitForRendering(tile)
            screenshots.save(tile, "poi-tile-" + data.tag)
        }

        function test_clickSelectsAndLosingFocusClears() {
            const tile = createTemporaryObject(tileComponent, band, { snapshot: snapshot("shot-1", 1) })
            clicks.clear()
            clicks.target = tile
            mouseClick(tile, 50, 30)
            compare(clicks.count, 1)
            verify(tile.selected)
            verify(tile.activeFocus)
            band.forceActiveFocus()
            verify(!tile.selected)
            // Delete does nothing while the tile is not selected.
            const before = root.poi.snapshots.count
            tile.forceActiveFocus()
            keyClick(Qt.Key_Delete)
            compare(root.poi.snapshots.count, before)
        }

        function test_stripMakesTheHighlightedSnapshotCurrent() {
            snapshot("shot-1", 1)
            snapshot("shot-2", 2)
            const editor = createTemporaryObject(editorComponent, root)
            const strip = find(editor, i => i.objectName === "snapshotStrip")
            verify(strip.count >= 2)
            waitForRendering(editor)
            const first = strip.itemAtIndex(0)
            const second = strip.itemAtIndex(1)
            verify(first.snapshot.current)
            compare(root.poi.currentSnapshot, first.snapshot)
            verify(!descriptionOf(first).visible)
            mouseClick(second, 20, 20)
            compare(strip.currentIndex, 1)
            verify(second.snapshot.current)
            verify(!first.snapshot.current)
            compare(root.poi.currentSnapshot, second.snapshot)
            screenshots.save(editor, "poi-snapshot-strip")
        }

        function test_deleteKeyAndMenuRemoveTheSnapshot() {
            const byKey = createTemporaryObject(tileComponent, band, { snapshot: snapshot("shot-key", 2.5) })
            const before = root.poi.snapshots.count
            mouseClick(byKey, 50, 30)
            keyClick(Qt.Key_Delete)
            tryCompare(root.poi.snapshots, "count", before - 1)
            const byMenu = createTemporaryObject(tileComponent, band, { snapshot: snapshot("shot-menu", 2.6) })
            mouseClick(byMenu, 50, 30, Qt.RightButton)
            // The menu lies with what the tile shows.
            function menuIn(object) {
                for (let i = 0; object.data && i < object.data.length; ++i) {
                    const found = String(object.data[i]).startsWith("Menu") ? object.data[i] : menuIn(object.data[i])
                    if (found)
                        return found
                }
                return null
            }
            const menu = menuIn(byMenu)
            verify(menu !== null)
            tryVerify(() => menu.opened)
            compare(menu.itemAt(0).text, "Delete")
            mouseClick(menu.itemAt(0))
            tryCompare(root.poi.snapshots, "count", before - 1)
            compare(scene.snapshotCount(scene.poiId), before - 1)
        }
    }
}
