import QtQuick
import QtTest
import QtQuick.Controls
import Control 1.0 as C
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// Behaviour of the generic controls: delays of the delayed buttons, the
// spin box's scaling, the overlay menu's overflow, the search box's
// debounce, the splitter's collapse, and their UI events.
Item {
    id: root
    width: 800
    height: 600

    Component { id: cancelable; C.CancelableButton { defaultText: "Go"; width: 100 } }
    Component { id: validation; C.ValidationButton { defaultText: "Delete"; validationText: "Sure?"; width: 100 } }
    Component { id: safe; C.SafeButton { text: "Stop" } }
    Component { id: spin; C.SpinBox { decimals: 2; realFrom: 0; realTo: 100; width: 120 } }
    Component { id: search; C.SearchBox { width: 200 } }
    // Counts the result rows the box has made.
    property int resultsMade: 0
    Component {
        id: countedSearch
        C.SearchBox {
            width: 200
            delegate: Text {
                required property string display
                text: display
                Component.onCompleted: root.resultsMade++
            }
        }
    }
    Component {
        id: menu
        C.OverlayedMenu {
            height: 200
            C.OverlayedButton { source: "qrc:/icons/zoom.png" }
            C.OverlayedButton { source: "qrc:/icons/copy.png" }
            C.OverlayedButton { source: "qrc:/icons/close.png" }
            C.OverlayedButton { source: "qrc:/icons/help.png" }
            C.OverlayedButton { source: "qrc:/icons/idea.png" }
            C.OverlayedButton { source: "qrc:/icons/more.png" }
            C.OverlayedButton { source: "qrc:/icons/right-arrow.png" }
        }
    }
    Component {
        id: splitter
        C.Splitter {
            width: 600
            height: 100
            minimums: [0.2, 0.2]
            Rectangle { implicitWidth: 60; color: "red" }
            Rectangle { implicitWidth: 530; color: "blue" }
        }
    }

    Component {
        id: browseButton
        C.BrowseButton { title: "Choose a folder" }
    }

    SignalSpy { id: clicks; signalName: "clicked" }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            clicks.clear()
            eventRecorder.clear()
        }

        function test_path_cleaner_data() {
            return [
                { tag: "three slashes", url: "file:///home/u/shot.jpg", path: "/home/u/shot.jpg" },
                { tag: "file: and a path", url: "file:/home/u/shot.jpg", path: "/home/u/shot.jpg" },
                { tag: "file: and a relative name", url: "file:shot.jpg", path: "/shot.jpg" },
                { tag: "plain path", url: "/home/u/shot.jpg", path: "/home/u/shot.jpg" },
                { tag: "escapes read back", url: "file:///home/u/my %22quotes%22 100%25 %231.jpg",
                  path: "/home/u/my \"quotes\" 100% #1.jpg" },
                { tag: "a URL of a name", url: Qt.resolvedUrl("file:///home/u/my \"quotes\" 100%.jpg"),
                  path: "/home/u/my \"quotes\" 100%.jpg" },
                { tag: "a plain path keeps its percent signs", url: "/home/u/100%25.jpg", path: "/home/u/100%25.jpg" },
            ]
        }
        function test_path_cleaner(data) {
            compare(PathCleaner.clean(data.url), data.path)
        }

        // A folder's URL, read back as the platform's dialogs read it ("#"
        // would start a fragment, "?" a query), is the folder.
        function test_folder_url_data() {
            return [
                { tag: "plain", path: "/home/u/flights" },
                { tag: "marks of a URL", path: "/home/u/tank #1? 100% done" },
                { tag: "escapes in the name", path: "/home/u/100%25 %23" },
            ]
        }
        function test_folder_url(data) {
            const url = PathCleaner.fileUrl(data.path)
            compare(new URL(url).pathname, data.path)
            compare(PathCleaner.clean(url), data.path)
            const button = createTemporaryObject(browseButton, root, { pathSelected: data.path })
            let dialog = null
            for (let i = 0; i < button.children.length; ++i) {
                if (button.children[i].sourceComponent !== undefined)
                    dialog = button.children[i].item
            }
            verify(dialog)
            compare(new URL(String(dialog.folder)).pathname, data.path)
        }

        function test_cancelable_button_acts_after_3000() {
            var button = createTemporaryObject(cancelable, root)
            compare(button.cancelTime, 3000)
            clicks.target = button
            var armedAt = 0
            var clickedAt = 0
            button.armedChanged.connect(function() { if (button.armed) armedAt = Date.now() })
            button.clicked.connect(function() { clickedAt = Date.now() })
            mouseClick(button)
            compare(button.text, "Cancel")
            compare(clicks.count, 0)
            tryCompare(clicks, "count", 1, 6000)
            verify(clickedAt - armedAt >= 2990, "clicked after " + (clickedAt - armedAt) + " ms")
            compare(button.text, "Go")
        }

        function test_cancelable_button_second_click_cancels() {
            // Long enough that no loaded machine lets it run out between the
            // two clicks; then waited past.
            var button = createTemporaryObject(cancelable, root, { cancelTime: 1000 })
            clicks.target = button
            mouseClick(button)
            mouseClick(button)
            wait(1200)
            compare(clicks.count, 0)
            compare(button.text, "Go")
        }

        function test_validation_button() {
            var button = createTemporaryObject(validation, root)
            compare(button.validationTime, 1000)
            // Long enough that no loaded machine lets it run out between two clicks.
            button.validationTime = 60000
            clicks.target = button
            mouseClick(button)
            compare(clicks.count, 0)
            compare(button.text, "Sure?")
            mouseClick(button)
            compare(clicks.count, 1)
            compare(button.text, "Delete")
            // Once the time has run out the button is disarmed, and a click
            // arms it again.
            button.validationTime = 200
            mouseClick(button)
            compare(button.text, "Sure?")
            tryCompare(button, "text", "Delete")
            mouseClick(button)
            compare(clicks.count, 1)
            compare(button.text, "Sure?")
        }

        function test_safe_button_hold() {
            var button = createTemporaryObject(safe, root, { identifier: "stop_drone" })
            clicks.target = button
            // Releasing early does not arm it.
            mousePress(button)
            wait(400)
            mouseRelease(button)
            verify(!button.armed)
            compare(clicks.count, 0)
            mousePress(button)
            tryCompare(button, "armed", true, 1500)
            mouseRelease(button)
            compare(clicks.count, 0)
            mouseClick(button)
            compare(clicks.count, 1)
            verify(button.triggered)
            verify(!button.armed)
            compare(eventRecorder.count, 1)
            compare(eventRecorder.last().name, "stop_drone")
            tryCompare(button, "triggered", false, 3000)
        }

        function test_spin_box_scaling() {
            var box = createTemporaryObject(spin, root, { realValue: 12.34 })
            compare(box.from, 0)
            compare(box.to, 10000)
            compare(box.value, 1234)
            compare(box.contentItem.text, "12.34")
            compare(box.numberOfCharacters(), 6)
            box.forceActiveFocus()
            keyClick(Qt.Key_Up)
            fuzzyCompare(box.realValue, 12.35, 1e-9)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            fuzzyCompare(box.realValue, 12.33, 1e-9)
        }

        // A click on an arrow, where it is drawn, steps the value; the text
        // between them still opens the entry, and the keys still step.
        function test_spin_box_arrows_answer_the_mouse_data() {
            return [
                { tag: "right arrow", at: "up", steps: 1 },
                { tag: "left arrow", at: "down", steps: -1 },
            ]
        }
        function test_spin_box_arrows_answer_the_mouse(data) {
            var box = createTemporaryObject(spin, root, { realValue: 50 })
            waitForRendering(box)
            var arrow = data.at === "up" ? box.up.indicator : box.down.indicator
            verify(arrow.visible)
            var centre = arrow.mapToItem(box, arrow.width / 2, arrow.height / 2)
            mouseClick(box, centre.x, centre.y)
            compare(box.value, 5000 + data.steps)
            fuzzyCompare(box.realValue, 50 + data.steps / 100, 1e-9)
            mouseClick(box, centre.x, centre.y)
            compare(box.value, 5000 + 2 * data.steps)
            verify(!box.editingValue, "an arrow does not open the entry")

            mouseClick(box, box.width / 2, box.height / 2)
            verify(box.editingValue, "the text opens the entry")
            keyClick(Qt.Key_Escape)
            verify(!box.editingValue)
            box.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(box.value, 5000 + 2 * data.steps + 1)
        }

        function test_spin_box_number_of_characters_data() {
            return [
                { tag: "0 to 100", from: 0, to: 100, decimals: 0, n: 3 },
                { tag: "-5 to 9, 1 decimal", from: -5, to: 9, decimals: 1, n: 3 },
                { tag: "0 to 0", from: 0, to: 0, decimals: 0, n: 0 },
                { tag: "huge", from: 0, to: 1e15, decimals: 0, n: 10 },
            ]
        }
        function test_spin_box_number_of_characters(data) {
            var box = createTemporaryObject(spin, root, { realFrom: data.from, realTo: data.to, decimals: data.decimals })
            compare(box.numberOfCharacters(), data.n)
        }

        function test_overlayed_menu_overflow() {
            var m = createTemporaryObject(menu, root)
            compare(m.rows, 4)
            compare(m.shownCount, 4)
            compare(m.overflow.length, 3)
            verify(m.overflowing)
            compare(m.overflow[0].source, "qrc:/icons/idea.png")
        }

        function test_search_box_debounce() {
            var box = createTemporaryObject(search, root, { model: helper.flightTable(root) })
            verify(box.proxy !== null)
            compare(box.proxy.rowCount(), 0)
            box.children[0].text = "FLI"
            verify(box.editing)
            compare(box.proxy.search, "")
            tryCompare(box.proxy, "search", "FLI", 500)
            compare(box.proxy.rowCount(), 2)
        }

        // The rows' texts are read once the box takes the focus, before
        // the first key, in slices on later turns of the event loop.
        function test_search_box_reads_ahead_once_focused() {
            var box = createTemporaryObject(search, root, { model: helper.flightTable(root) })
            verify(!box.proxy.readingAhead())
            box.children[0].forceActiveFocus()
            verify(box.proxy.readingAhead())
            tryVerify(function() { return !box.proxy.readingAhead() }, 5000)
            box.children[0].text = "FLI"
            tryCompare(box.proxy, "search", "FLI", 500)
            compare(box.proxy.rowCount(), 2)
        }

        // A box without its pop-up makes no result rows, however many match;
        // with it, one per matching row.
        function test_search_box_rows_only_for_the_popup_data() {
            return [{ tag: "hidden", showPopup: false, made: 0 }, { tag: "shown", showPopup: true, made: 2 }]
        }
        function test_search_box_rows_only_for_the_popup(data) {
            root.resultsMade = 0
            var box = createTemporaryObject(countedSearch, root,
                                            { model: helper.flightTable(root), showPopup: data.showPopup })
            box.children[0].text = "FLI"
            tryCompare(box.proxy, "search", "FLI", 500)
            compare(box.proxy.rowCount(), 2)
            waitForRendering(box)
            tryCompare(root, "resultsMade", data.made)
            box.close()
        }

        function test_splitter_collapses_narrow_pane() {
            var split = createTemporaryObject(splitter, root)
            waitForRendering(split)
            split.updateHandle()
            waitForRendering(split)
            compare(split.itemAt(0).width, 0)
            verify(split.itemAt(1).width >= 580)
        }
    }
}
