import QtQuick
import QtTest
import Poi 1.0 as Poi

// The point-of-interest panel and its tags on the flight's point: what the
// user edits reaches the point, and only non-empty tags are added.
Item {
    id: root
    width: 900
    height: 500

    Component {
        id: panelComponent
        Poi.PointOfInterestPanel {
            width: 900
            height: 500
            scrollable: false
            poi: scene.flight.createPointOfInterest(scene.poiId, root)
        }
    }
    Component {
        id: creatorComponent
        Poi.TagCreator { width: 300 }
    }
    Component {
        id: tagComponent
        Poi.Tag { text: "wall"; color: "red"; textColor: "white" }
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function findType(item, test) {
        if (!item)
            return null
        if (test(item))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findType(item.children[i], test)
            if (found)
                return found
        }
        return null
    }
    function fieldOf(item) {
        return findType(item, i => i.hasOwnProperty("placeholderText") && i.hasOwnProperty("selectedText")
                                   && i.hasOwnProperty("echoMode"))
    }

    SignalSpy { id: validated; signalName: "validated" }

    TestCase {
        name: "PoiPanel"
        when: windowShown

        function init() { eventRecorder.clear() }

        function test_emptyTagIsIgnoredAndTheFieldCleared_data() {
            return [
                { tag: "empty by Return", text: "", key: Qt.Key_Return, expected: [] },
                { tag: "text by Return", text: "rust", key: Qt.Key_Return, expected: ["rust"] },
                { tag: "text by Enter", text: "crack", key: Qt.Key_Enter, expected: ["crack"] },
                { tag: "empty by the button", text: "", key: 0, expected: [] },
                { tag: "text by the button", text: "leak", key: 0, expected: ["leak"] },
            ]
        }
        function test_emptyTagIsIgnoredAndTheFieldCleared(data) {
            const creator = createTemporaryObject(creatorComponent, root)
            validated.clear()
            validated.target = creator
            const field = fieldOf(creator)
            field.forceActiveFocus()
            field.text = data.text
            if (data.key !== 0) {
                keyClick(data.key)
            } else {
                mouseClick(findType(creator, i => i.identifier === "add_tag"))
                compare(eventRecorder.last().name, "add_tag")
            }
            compare(validated.signalArguments.map(a => a[0]), data.expected)
            compare(creator.text, "")
        }

        function test_tagDeleteButtonShowsOnlyInEditionUnderThePointer() {
            const tag = createTemporaryObject(tagComponent, root, { x: 10, y: 10 })
            const button = find(tag, "tagDelete")
            let removed = 0
            tag.remove.connect(() => ++removed)
            mouseMove(tag, 5, tag.height / 2)
            verify(!button.visible)
            tag.edition = true
            mouseMove(tag, 6, tag.height / 2)
            tryVerify(() => button.visible)
            mouseMove(root, 500, 400)
            tryVerify(() => !button.visible)
            mouseMove(tag, tag.width - 5, tag.height / 2)
            tryVerify(() => button.visible)
            mouseClick(tag, tag.width - 5, tag.height / 2)
            compare(removed, 1)
        }

        function test_panelEditsThePoint() {
            const panel = createTemporaryObject(panelComponent, root)
            const poi = panel.poi
            waitForRendering(panel)

            // Name and comment are written when editing finishes.
            const name = fieldOf(find(panel, "poiName"))
            compare(name.text, "Crack")
            name.forceActiveFocus()
            name.selectAll()
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(poi.name, "b")

            // The segment of the point's criticality is selected; another one
            // writes its level.
            const levels = find(panel, "poiCriticality")
            compare(levels.current.value, 0)
            const high = findType(levels, i => i.value === 3 && i.hasOwnProperty("checkable"))
            mouseClick(high)
            compare(poi.criticality, 3)
            compare(levels.current, high)

            // Tag edition: the creator shows, adds non-empty tags, and each
            // tag removes itself.
            const edit = findType(panel, i => i.identifier === "edit_poi")
            const creator = find(panel, "tagCreator")
            verify(!creator.visible)
            mouseClick(edit)
            compare(eventRecorder.last().name, "edit_poi")
            verify(panel.tagEdition)
            verify(creator.visible)
            // The creator takes its place in the column once laid out.
            waitForRendering(panel)
            const field = fieldOf(creator)
            field.forceActiveFocus()
            field.text = "rust"
            keyClick(Qt.Key_Return)
            compare(poi.tags, ["wall", "rust"])
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(poi.tags, ["wall", "rust"])
            field.text = "left over"
            waitForRendering(panel)
            mouseClick(edit)
            verify(!panel.tagEdition)
            verify(!creator.visible)
            compare(creator.text, "")
            mouseClick(edit)
            compare(creator.text, "")
            waitForRendering(panel)

            const wallTag = findType(panel, i => i.hasOwnProperty("edition") && i.text === "wall"
                                                 && i.hasOwnProperty("textColor"))
            verify(wallTag.edition)
            mouseMove(wallTag, wallTag.width - 5, wallTag.height / 2)
            tryVerify(() => find(wallTag, "tagDelete").visible)
            mouseClick(wallTag, wallTag.width - 5, wallTag.height / 2)
            compare(poi.tags, ["rust"])
            screenshots.save(panel, "poi-panel")

            // Deleting the point takes it out of the flight once the button's
            // delay has passed.
            const remove = find(panel, "poiDelete")
            remove.cancelTime = 10
            mouseClick(remove)
            tryVerify(() => !scene.hasPoi(scene.poiId))
        }
    }
}
