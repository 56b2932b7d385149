import QtQuick
import QtQuick.Controls
import QtTest
import Poi 1.0 as Poi

// Deleting the point shown by the point-of-interest page takes the flight's
// page stack back to its first page.
// Importing the module loads the plug-in that carries the page.
Item {
    id: root
    width: 400
    height: 352

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item {}
    }
    Component { id: other; Item {} }

    TestCase {
        name: "PoiPageRemoval"
        when: windowShown

        function test_deletedPointReturnsToTheFirstPage() {
            stack.push(other, {}, StackView.Immediate)
            const page = stack.push("qrc:/poi/qml/view/poi-view.qml", { flight: scene.flight, poiUuid: scene.poiId },
                                    StackView.Immediate)
            compare(stack.depth, 3)
            page.poi.remove()
            tryCompare(stack, "depth", 1)
            verify(!scene.hasPoi(scene.poiId))
        }
    }
}
