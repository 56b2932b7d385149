import QtQuick
import QtQml
import QtTest
import Poi 1.0 as Poi

// Annotations made on the snapshot's picture (200 × 150 pixels, shown at
// its own size): clicks define their points, handles move them, and the
// editors rename and delete them.
Item {
    id: root
    width: 600
    height: 400

    property QtObject poi: scene.flight.createPointOfInterest(scene.poiId, root)
    property QtObject picture: poi.currentSnapshot.picture

    Instantiator {
        id: rows
        model: root.picture.annotations
        delegate: QtObject {
            required property QtObject annotation
            required property string delegateUrl
        }
    }
    Component {
        id: line
        Poi.LineAnnotation { x: 300; width: 200; height: 150 }
    }
    Component {
        id: point
        Poi.PointAnnotation { width: 200; height: 150 }
    }
    Component {
        id: editors
        Poi.PictureEditor { width: 300 }
    }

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
    function named(item, name) { return find(item, i => i.objectName === name) }
    function handles(item) {
        const found = []
        for (let i = 0; i < item.children.length; ++i)
            if (item.children[i].hasOwnProperty("pos") && item.children[i].hasOwnProperty("dragging"))
                found.push(item.children[i])
        return found
    }

    TestCase {
        name: "PoiAnnotations"
        when: windowShown

        function init() { eventRecorder.clear() }
        function cleanup() {
            for (let i = rows.count - 1; i >= 0; --i)
                rows.objectAt(i).annotation.remove()
            tryCompare(rows, "count", 0)
        }

        function near(actual, x, y) {
            return Math.abs(actual.x - x) < 0.01 && Math.abs(actual.y - y) < 0.01
        }

        function test_lineTakesExactlyTwoClicks() {
            root.picture.annotations.createLineAnnotation(false)
            compare(rows.count, 1)
            compare(rows.objectAt(0).delegateUrl, "qrc:/poi/qml/LineAnnotation.qml")
            const model = rows.objectAt(0).annotation
            const item = createTemporaryObject(line, root, { model: model })
            const area = named(item, "addPointArea")
            verify(area.visible)
            compare(item.text, "Click on the image to define a line")

            mouseClick(item, 50, 30)
            verify(near(model.p1, 0.25, 0.2))
            verify(!model.p2Defined)
            verify(area.visible)
            mouseClick(item, 150, 120)
            verify(near(model.p2, 0.75, 0.8))
            verify(near(model.p1, 0.25, 0.2))
            verify(model.ready)
            verify(!area.visible)
            // The popup opens at the middle of the line by default.
            compare(item.defaultPopupX, 100)
            compare(item.defaultPopupY, 75)
            mouseClick(item, 60, 60)
            verify(near(model.p1, 0.25, 0.2))
            verify(near(model.p2, 0.75, 0.8))
            screenshots.save(item, "poi-line-annotation")
        }

        function test_handlesMoveTheLineEndsAndOpenTheEditor() {
            root.picture.annotations.createLineAnnotation(false)
            const model = rows.objectAt(0).annotation
            const item = createTemporaryObject(line, root, { model: model })
            mouseClick(item, 50, 30)
            mouseClick(item, 150, 120)
            const ends = handles(item)
            compare(ends.length, 2)
            compare(ends[1].x, 150)
            compare(ends[1].y, 120)

            mousePress(item, 150, 120)
            for (let step = 1; step <= 10; ++step)
                mouseMove(item, 150 - 3 * step, 120 - 2 * step)
            mouseRelease(item, 120, 100)
            verify(near(model.p2, 120 / 200, 100 / 150), "p2 " + model.p2)
            verify(near(model.p1, 0.25, 0.2))
            compare(ends[1].x, 120)

            mouseClick(item, 50, 30)
            verify(item.popup.opened)
            compare(item.popupX, 50)
            compare(item.popup.x, 50 - item.popup.width + 1)
            compare(item.popup.y, 30 - 1)
            compare(item.popup.annotation, model)
            item.popup.close()
        }

        function test_pointTakesOneClick() {
            root.picture.annotations.createPointAnnotation()
            compare(rows.objectAt(0).delegateUrl, "qrc:/poi/qml/PointAnnotation.qml")
            const model = rows.objectAt(0).annotation
            const item = createTemporaryObject(point, root, { model: model })
            compare(item.text, "Click on the image to define a point")
            verify(named(item, "addPointArea").visible)
            mouseClick(item, 40, 90)
            verify(near(model.point, 0.2, 0.6))
            verify(model.ready)
            verify(!named(item, "addPointArea").visible)
            compare(item.defaultPopupX, 40)
            compare(item.defaultPopupY, 90)
            mouseClick(item, 100, 100)
            verify(near(model.point, 0.2, 0.6))
        }

        function test_editorsRenameAndDeleteAnnotations() {
            root.picture.annotations.createPointAnnotation()
            rows.objectAt(0).annotation.point = Qt.point(0.5, 0.5)
            root.picture.annotations.createLineAnnotation(true)
            compare(rows.count, 2)
            const panel = createTemporaryObject(editors, root, { picture: root.picture })
            const fields = []
            const collect = item => {
                if (item.objectName === "annotationText")
                    fields.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(panel)
            compare(fields.length, 2)
            compare(fields[0].text, rows.objectAt(0).annotation.text)

            fields[0].forceActiveFocus()
            fields[0].selectAll()
            keyClick(Qt.Key_X)
            compare(rows.objectAt(0).annotation.text, "x")

            const remove = find(panel, i => i.identifier === "annotation_remove_poi")
            mouseClick(remove)
            compare(eventRecorder.last().name, "annotation_remove_poi")
            tryCompare(rows, "count", 1)
            compare(rows.objectAt(0).delegateUrl, "qrc:/poi/qml/LineAnnotation.qml")
        }
    }
}
