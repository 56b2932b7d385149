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
    Component {
        id: tileComponent
        Poi.PictureTile { snapshot: root.poi.currentSnapshot; videoOffset: 0.25 }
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

        function test_tileShowsTheSnapshotAtItsVideoTime() {
            const tile = createTemporaryObject(tileComponent, band)
            compare(tile.time, 0.75)
            compare(tile.width, 100)
            compare(tile.height, 60)
            const picture = find(tile, i => i.hasOwnProperty("status") && i.hasOwnProperty("sourceSize")
                                            && String(i.source).startsWith("image://snapshot/"))
            compare(String(picture.source), "image://snapshot/" + root.poi.currentSnapshot.tileId)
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

        function test_clickSelectsAndLosingFocusClears() {
            const tile = createTemporaryObject(tileComponent, band)
            clicks.clear()
            clicks.target = tile
            mouseClick(tile, 50, 30)
            compare(clicks.count, 1)
            verify(tile.selected)
            verify(tile.activeFocus)
            band.forceActiveFocus()
            verify(!tile.selected)
            // Delete does nothing while the tile is not selected.
            tile.forceActiveFocus()
            keyClick(Qt.Key_Delete)
            compare(scene.snapshotCount(scene.poiId), 1)
        }

        function test_stripMakesTheHighlightedSnapshotCurrent() {
            scene.addSnapshot(scene.poiId, "shot-2", 2)
            compare(root.poi.snapshots.count, 2)
            const editor = createTemporaryObject(editorComponent, root)
            const strip = find(editor, i => i.objectName === "snapshotStrip")
            tryCompare(strip, "count", 2)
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
            scene.addSnapshot(scene.poiId, "shot-3", 2.5)
            const before = root.poi.snapshots.count
            verify(before >= 2)
            const tile = createTemporaryObject(tileComponent, band, { snapshot: listed.objectAt(0).modelData })
            mouseClick(tile, 50, 30)
            keyClick(Qt.Key_Delete)
            tryCompare(root.poi.snapshots, "count", before - 1)
            const other = createTemporaryObject(tileComponent, band, { snapshot: listed.objectAt(0).modelData })
            mouseClick(other, 50, 30, Qt.RightButton)
            let menu = null
            for (const child of other.data)
                if (String(child).startsWith("Menu"))
                    menu = child
            verify(menu !== null)
            tryVerify(() => menu.opened)
            compare(menu.itemAt(0).text, "Delete")
            mouseClick(menu.itemAt(0))
            tryCompare(root.poi.snapshots, "count", before - 2)
            compare(scene.snapshotCount(scene.poiId), before - 2)
        }
    }
}
