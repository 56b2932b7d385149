import QtQuick
import QtTest

TestCase {
    id: test
    name: "SnapshotImages"
    when: windowShown
    width: 400
    height: 300

    Image {
        id: tile
        source: "image://snapshot/7/abc/tile"
    }

    Image {
        id: sizedTile
        source: "image://snapshot/7/abc/tile"
        sourceSize: Qt.size(300, 100)
    }

    Image {
        id: whole
        source: "image://snapshot/x/abc/image"
    }

    Image {
        id: unknown
        source: "image://snapshot/7/nothere/tile"
    }

    function test_tileScaledToWidth100() {
        tryCompare(tile, "status", Image.Ready)
        compare(tile.implicitWidth, 100)
        compare(tile.implicitHeight, 75)
    }

    function test_tileWithSourceSize() {
        tryCompare(sizedTile, "status", Image.Ready)
        compare(sizedTile.implicitWidth, 300)
        compare(sizedTile.implicitHeight, 100)
    }

    function test_wholePicture() {
        tryCompare(whole, "status", Image.Ready)
        compare(whole.implicitWidth, 400)
        compare(whole.implicitHeight, 300)
    }

    function test_unknownSnapshot() {
        tryVerify(function() { return unknown.status !== Image.Loading })
        verify(unknown.status !== Image.Ready || unknown.implicitWidth === 0)
    }
}
