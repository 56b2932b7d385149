import QtQuick
import QtTest
import PoiTest 1.0

TestCase {
    id: test
    name: "AnnotationItems"
    when: windowShown
    width: 420
    height: 220

    Rectangle {
        id: pointBackground
        width: 200
        height: 200
        color: "#0000ff"
        PointAnnotationItem {
            id: pointItem
            anchors.fill: parent
            point: pointModel
        }
    }

    Rectangle {
        id: lineBackground
        x: 210
        width: 200
        height: 200
        color: "#0000ff"
        LineAnnotationItem {
            id: lineItem
            anchors.fill: parent
            line: lineModel
        }
    }

    // Grabs the item and keeps its image in the probe (and as a screenshot).
    function grabOf(item, name) {
        var kept = null
        verify(item.grabToImage(function(result) { kept = probe.keep(result, name) }))
        tryVerify(function() { return kept !== null })
        verify(kept, "grabbed image " + name)
    }

    function isWhite(color) {
        return color.r > 0.95 && color.g > 0.95 && color.b > 0.95
    }

    function test_pointItemShowsMarkerAndLabel() {
        tryVerify(function() { return pointItem.boundingRect.height > 0 })
        grabOf(pointBackground, "poiviewmodel-point-annotation.png")
        // A tick of the marker, 20 px right of the point (100, 150).
        verify(isWhite(probe.pixel(120, 150)))
        var box = pointItem.boundingRect
        verify(box.y + box.height < 150)
        // The label box's margin: grey over blue.
        var margin = probe.pixel(Math.floor(box.x) - 2, Math.floor(box.y + box.height / 2))
        verify(margin.b > margin.r + 0.1 && margin.r > 0.1, margin)
    }

    function test_lineItemShowsLineMarkersAndLabel() {
        tryVerify(function() { return lineItem.boundingRect.height > 0 })
        grabOf(lineBackground, "poiviewmodel-line-annotation.png")
        // The line, and the ticks below its ends (20 px under each end:
        // the label sits above the line, as wide as its text is).
        verify(isWhite(probe.pixel(100, 150)))
        verify(isWhite(probe.pixel(40, 170)))
        verify(isWhite(probe.pixel(160, 170)))
        var box = lineItem.boundingRect
        // Two label lines ("Line B" and the measurement) above the line.
        verify(box.height > 30, box.height)
        verify(box.y + box.height < 150)
    }

    function test_movedEndRepaintsTheItem() {
        tryVerify(function() { return lineItem.boundingRect.height > 0 })
        var top = lineItem.boundingRect.y
        var p1 = Qt.point(lineModel.p1.x, lineModel.p1.y)
        lineModel.p1 = Qt.point(p1.x, p1.y - 0.25)
        tryVerify(function() { return lineItem.boundingRect.y < top - 5 }, 5000, "label moved up " + top)
        lineModel.p1 = p1
        tryVerify(function() { return Math.abs(lineItem.boundingRect.y - top) < 0.5 })
    }
}
