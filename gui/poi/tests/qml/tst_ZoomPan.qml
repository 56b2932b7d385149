import QtQuick
import QtTest
import Poi 1.0 as Poi

// Zoom and pan of the snapshot's picture (200 × 150 pixels in four coloured
// quarters, shown at its own size): the picture point under the pointer
// stays under it, and a burst of wheel steps makes one zoom.
Item {
    id: root
    width: 400
    height: 300

    property QtObject poi: scene.flight.createPointOfInterest(scene.poiId, root)
    property QtObject picture: poi.currentSnapshot.picture
    property int zooms: 0

    Connections {
        target: root.picture
        function onZoomChanged() { ++root.zooms }
    }

    Item {
        id: view
        width: 200
        height: 150
        Poi.PictureZoomPanArea {
            id: area
            anchors.fill: parent
            picture: root.picture
            dragTarget: image
        }
        Image {
            id: image
            width: 200
            height: 150
            cache: false
            source: "image://snapshot/" + root.poi.currentSnapshot.imageId
            onSourceChanged: { x = 0; y = 0; scale = 1 }
        }
    }
    SignalSpy { id: zoomNow; target: area; signalName: "zoomNow" }

    TestCase {
        name: "PoiZoomPan"
        when: windowShown

        readonly property color red: Qt.rgba(1, 0, 0, 1)
        readonly property color green: Qt.rgba(0, 1, 0, 1)
        readonly property color blue: Qt.rgba(0, 0, 1, 1)
        readonly property color yellow: Qt.rgba(1, 1, 0, 1)

        function init() {
            scene.resetView(scene.poiId)
            tryCompare(image, "status", Image.Ready)
            root.zooms = 0
            zoomNow.clear()
        }

        // The colours shown at these points of the view, once the picture
        // has been reloaded.
        function expectShown(points) {
            tryCompare(image, "status", Image.Ready)
            let shown = null
            image.grabToImage(result => { shown = scene.keep(result) })
            tryVerify(() => shown !== null)
            verify(shown)
            for (const p of points)
                verify(Qt.colorEqual(scene.keptPixel(p.x, p.y), p.color),
                       "(" + p.x + ", " + p.y + ") shows " + scene.keptPixel(p.x, p.y) + ", not " + p.color)
        }

        function test_doubleClickZoomsAboutThePointer() {
            // Zoom 1.5 about (110, 85): the picture point p is shown at
            // 110 + (p - 110) × 1.5 across, 85 + (p - 85) × 1.5 down, so the
            // quarters meet at (95, 70) in the view.
            mouseDoubleClickSequence(area, 110, 85)
            compare(root.picture.zoom, 1.5)
            expectShown([{ x: 93, y: 68, color: red }, { x: 97, y: 68, color: green },
                         { x: 93, y: 72, color: yellow }, { x: 97, y: 72, color: blue },
                         { x: 110, y: 85, color: blue }])
            // The right button zooms out about its point.
            mouseDoubleClickSequence(area, 95, 70, Qt.RightButton)
            compare(root.picture.zoom, 1.5 * 0.66)
        }

        function test_dragPansWithThePointer() {
            root.picture.setZoom(2, Qt.point(0.5, 0.5))
            expectShown([{ x: 98, y: 73, color: red }, { x: 102, y: 77, color: blue }])
            // The picture follows the pointer while dragged, then the view
            // moves by as much: the quarters meet 30 right and 10 below.
            mousePress(area, 50, 50)
            mouseMove(area, 60, 55, -1, Qt.LeftButton)
            mouseMove(area, 80, 60, -1, Qt.LeftButton)
            compare(image.x, 30)
            compare(image.y, 10)
            mouseRelease(area, 80, 60)
            compare(root.picture.zoom, 2)
            compare(image.x, 0)
            expectShown([{ x: 128, y: 83, color: red }, { x: 132, y: 83, color: green },
                         { x: 128, y: 87, color: yellow }, { x: 132, y: 87, color: blue }])
        }

        function test_wheelBurstMakesOneZoom() {
            for (let i = 0; i < 3; ++i)
                mouseWheel(area, 110, 85, 0, 120)
            // The image previews the burst at once, about the pointer.
            fuzzyCompare(image.scale, 3.375, 1e-9)
            fuzzyCompare(image.x, -(1 - 3.375) * (100 - 110), 1e-9)
            compare(root.zooms, 0)
            tryCompare(zoomNow, "count", 1)
            compare(root.zooms, 1)
            fuzzyCompare(root.picture.zoom, 3.375, 1e-9)
            compare(area.zoomFactor, 1)
            compare(image.scale, 1)
            // 110 + (p - 110) × 3.375 shows the quarters meeting at
            // (76.25, 51.25).
            expectShown([{ x: 74, y: 49, color: red }, { x: 79, y: 54, color: blue }, { x: 110, y: 85, color: blue }])
        }

        function test_wheelOutStopsAtTheWholePicture() {
            mouseWheel(area, 50, 50, 0, -120)
            compare(area.zoomFactor, 1)
            tryCompare(zoomNow, "count", 1)
            compare(root.picture.zoom, 1)
            root.picture.setZoom(2, Qt.point(0.5, 0.5))
            mouseWheel(area, 50, 50, 0, -120)
            mouseWheel(area, 50, 50, 0, -120)
            fuzzyCompare(area.zoomFactor, 0.5, 1e-9)
            tryCompare(zoomNow, "count", 2)
            fuzzyCompare(root.picture.zoom, 1, 1e-9)
        }
    }
}
