import QtQuick
import QtTest
import Control 1.0 as C
import "qrc:/control/qml/Contrast.js" as Contrast

// Controls with behaviour of their own: the collapsing tool bar, the
// breadcrumb, the drag-and-drop list, the multiple-tap button, the editable
// values, and the masks of the icon badge and of the grabber's flash.
Item {
    id: root
    width: 800
    height: 600

    property var shownPages: []
    // What a document using a NavigationBar offers it.
    function showPage(page) { shownPages.push(page.title) }

    Component {
        id: toolBar
        C.CollapsableToolBar {
            property alias first: first
            property alias kept: kept
            property alias last: last
            nonCollapsable: [kept]
            Rectangle { id: first; implicitWidth: 30; implicitHeight: 20; color: "red" }
            Rectangle { id: kept; implicitWidth: 30; implicitHeight: 20; color: "green" }
            Rectangle { id: last; implicitWidth: 30; implicitHeight: 20; color: "blue" }
        }
    }
    Component {
        id: breadcrumb
        C.NavigationBar { model: [{ title: "Inspections" }, { title: "Bridge" }, { title: "Flight 3" }] }
    }
    ListModel {
        id: rows
        ListElement { name: "A" }
        ListElement { name: "B" }
        ListElement { name: "C" }
    }
    Component {
        id: dragList
        C.DragNDrop {
            listModel: rows
            contentItem: Component { Text { objectName: "row " + model.name; text: model.name } }
        }
    }
    Component { id: tabButton; C.TabButton { text: "Inspections" } }
    Component { id: multiple; C.MultipleClickButton { text: "Reset"; width: 100; height: 30 } }
    Component { id: number; C.EditableNumber { value: 7; width: 120 } }
    Component { id: editable; C.EditableText { text: "bridge"; width: 120 } }
    Component {
        id: badge
        Rectangle {
            width: 120; height: 80
            color: "#00ff00"
            property alias notification: notification
            C.IconNotification { id: notification; x: 20; y: 20; height: 40; source: iconPath; text: "5" }
        }
    }
    Component {
        id: grabber
        Rectangle {
            width: 200; height: 100
            color: "#00ff00"
            property alias grabber: grabberItem
            C.ImageGrabber { id: grabberItem; anchors.fill: parent; target: parent }
        }
    }

    // A ticked box on a panel, not on a whole pixel (as the map tree's boxes
    // stand inside their floating panel).
    Component {
        id: tickedBox
        Rectangle {
            width: 80; height: 50
            color: palette.window
            property alias box: box
            C.CheckBox { id: box; x: 20.4; y: 10.6; width: 30; height: 30 }
        }
    }
    SignalSpy { id: clicks; signalName: "clicked" }
    SignalSpy { id: edits }

    Component {
        id: focusRow
        Rectangle {
            width: 500; height: 60
            color: palette.window
            property alias first: first
            property list<Item> controls: [button, flat, check, toggle, safe]
            C.TextField { id: first; width: 60 }
            C.Button { id: button; x: 70; y: 10; text: "Go" }
            C.Button { id: flat; x: 140; y: 10; text: "Flat"; flat: true; borderWidth: 0 }
            C.CheckBox { id: check; x: 220; y: 10; text: "Check" }
            C.Switch { id: toggle; x: 320; y: 10 }
            C.SafeButton { id: safe; x: 380; y: 10 }
        }
    }

    TestCase {
        name: "Interactive"
        when: windowShown

        function init() {
            clicks.clear()
            edits.clear()
        }

        // Tabbing through the controls shows where the keyboard is: each one
        // is drawn differently while it holds the focus.
        function test_keyboard_focus_is_visible() {
            var row = createTemporaryObject(focusRow, root)
            row.first.forceActiveFocus()
            for (var i = 0; i < row.controls.length; ++i) {
                var control = row.controls[i]
                waitForRendering(row)
                var before = grabImage(control)
                keyClick(Qt.Key_Tab)
                var focused = control.activeFocus
                for (var c = 0; c < control.children.length; ++c)
                    focused = focused || control.children[c].activeFocus
                verify(focused, "tab " + i + " reaches " + control)
                waitForRendering(row)
                verify(!grabImage(control).equals(before), "focus shown on " + control)
            }
        }

        function test_tool_bar_collapses_all_but_the_kept_items() {
            var bar = createTemporaryObject(toolBar, root, { width: 300 })
            verify(bar.first.visible && bar.kept.visible && bar.last.visible)
            var toggle = findChild(bar, "collapseToggle")
            compare(toggle.x + toggle.width, toggle.parent.width, "the toggle trails")
            mouseClick(toggle)
            compare(bar.collapsed, true)
            compare(bar.first.visible, false)
            compare(bar.kept.visible, true)
            compare(bar.last.visible, false)
            mouseClick(toggle)
            compare(bar.collapsed, false)
            verify(bar.first.visible && bar.kept.visible && bar.last.visible)
        }

        // A bar narrower than its content puts the rest on further rows:
        // every item lies inside the bar and clear of the toggle, which
        // stays at the top right.
        function test_tool_bar_wraps_what_does_not_fit_data() {
            return [
                { tag: "all on one row", width: 300, rows: 1 },
                { tag: "two rows", width: 110, rows: 2 },
                { tag: "one item a row", width: 75, rows: 3 },
            ]
        }
        function test_tool_bar_wraps_what_does_not_fit(data) {
            var bar = createTemporaryObject(toolBar, root)
            // The bar follows its parent's width: narrowed here by hand.
            bar.width = data.width
            waitForRendering(bar)
            var toggle = findChild(bar, "collapseToggle")
            var toggleRect = toggle.mapToItem(bar, 0, 0, toggle.width, toggle.height)
            compare(toggle.x + toggle.width, toggle.parent.width, "the toggle trails")
            verify(toggleRect.x + toggleRect.width <= bar.width, "inside the bar: " + toggleRect)
            var rows = []
            for (var item of [bar.first, bar.kept, bar.last]) {
                var r = item.mapToItem(bar, 0, 0, item.width, item.height)
                verify(r.x >= 0 && r.x + r.width <= bar.width, "inside the bar's width: " + r)
                verify(r.y >= 0 && r.y + r.height <= bar.height, "inside the bar's height " + bar.height + ": " + r)
                var clear = r.x + r.width <= toggleRect.x || r.y >= toggleRect.y + toggleRect.height
                verify(clear, "clear of the toggle " + toggleRect + ": " + r)
                if (rows.indexOf(r.y) < 0)
                    rows.push(r.y)
            }
            compare(rows.length, data.rows)
        }

        function test_breadcrumb_shows_all_but_the_last_page() {
            shownPages = []
            var bar = createTemporaryObject(breadcrumb, root)
            waitForRendering(bar)
            var inspections = findText(bar, "Inspections")
            var last = findText(bar, "Flight 3")
            mouseClick(inspections)
            mouseClick(last)
            compare(shownPages, ["Inspections"])
            verify(!Qt.colorEqual(last.color, inspections.color), "the last entry stands out")
        }

        function test_dragging_a_row_moves_it() {
            var list = createTemporaryObject(dragList, root)
            waitForRendering(list)
            mousePress(list, 10, 25)
            wait(10)
            compare(findChild(list, "row A").parent.parent.parent.opacity, 0.5, "held")
            // The drag's events are posted: let each move be delivered.
            for (var y = 30; y <= 125; y += 5)
                mouseMove(list, 10, y, 10, Qt.LeftButton)
            mouseRelease(list, 10, 125)
            // A now sits below B and C; the model keeps its order.
            tryVerify(function() { return rowY(list, "A") > rowY(list, "C") })
            verify(rowY(list, "B") < rowY(list, "C"))
            compare(rows.get(0).name, "A")
        }

        function test_multiple_click_button_data() {
            return [{ tag: "three left taps", taps: 3, button: Qt.LeftButton, clicked: 1 },
                    { tag: "two taps", taps: 2, button: Qt.LeftButton, clicked: 0 },
                    { tag: "four taps", taps: 4, button: Qt.LeftButton, clicked: 1 },
                    { tag: "three right taps", taps: 3, button: Qt.RightButton, clicked: 1 }]
        }
        function test_multiple_click_button(data) {
            var button = createTemporaryObject(multiple, root)
            clicks.target = button
            for (var i = 0; i < data.taps; ++i) {
                helper.tap(button, 50, 15, data.button)
                wait(20)
            }
            compare(clicks.count, data.clicked)
        }

        function test_multiple_click_button_needs_a_quick_series() {
            var button = createTemporaryObject(multiple, root)
            clicks.target = button
            helper.tap(button, 50, 15, Qt.LeftButton)
            helper.tap(button, 50, 15, Qt.LeftButton)
            wait(Qt.styleHints.mouseDoubleClickInterval + 100)
            helper.tap(button, 50, 15, Qt.LeftButton)
            compare(clicks.count, 0)
        }

        function test_editable_number() {
            var item = createTemporaryObject(number, root)
            edits.target = item
            edits.signalName = "numberEdited"
            mouseClick(item)
            compare(item.edition, true)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Escape)
            compare(item.edition, false)
            compare(edits.count, 0, "cancelled")
            // The next edit starts again from the shown value.
            mouseClick(item)
            keyClick(Qt.Key_Return)
            compare(edits.count, 1)
            compare(edits.signalArguments[0][0], 7)
            mouseClick(item)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Enter)
            compare(edits.signalArguments[1][0], 9)
        }

        function test_editable_text() {
            var item = createTemporaryObject(editable, root)
            edits.target = item
            edits.signalName = "textEdited"
            mouseClick(item, 10, item.height / 2)
            compare(item.edition, true)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_Escape)
            compare(item.edition, false)
            compare(edits.count, 0, "cancelled")
            mouseClick(item, 10, item.height / 2)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_S)
            // Leaving the editor ends the editing.
            var other = createTemporaryObject(number, root, { y: 100 })
            other.forceActiveFocus()
            compare(item.edition, false)
            compare(edits.count, 1)
            compare(edits.signalArguments[0][0], "bridges")
        }

        function test_badge_cuts_the_icon() {
            var scene = createTemporaryObject(badge, root)
            var n = scene.notification
            waitForRendering(scene)
            screenshots.save(scene, "control-icon-badge")
            var image = grabImage(scene)
            var badgeX = 20 + n.height * 0.75
            var size = n.badgeSize
            var centreX = badgeX + size / 2
            var centreY = 20 - 5 + size / 2
            // The icon shows away from the badge, in the text colour.
            verify(Qt.colorEqual(image.pixel(24, 50), scene.palette.windowText), "icon " + image.pixel(24, 50))
            // Towards the icon's inside, just outside the badge, the cut shows
            // the background; a little further on, the icon again.
            var r = size / 2
            function along(distance) {
                return image.pixel(Math.floor(centreX - distance * Math.SQRT1_2),
                                   Math.floor(centreY + distance * Math.SQRT1_2))
            }
            var gap = along(r + 0.5)
            verify(gap.g - gap.r > 0.3 && gap.g - gap.b > 0.3, "gap " + gap)
            verify(Qt.colorEqual(along(r + 4), scene.palette.windowText), "icon past the gap " + along(r + 4))
            // The badge's fill, 3 px inside its left edge: its text is at
            // least 5 px away from that edge, whatever the font.
            var fill = image.pixel(Math.floor(centreX - r + 3), Math.floor(centreY))
            verify(Qt.colorEqual(fill, scene.palette.button), "badge " + fill)
        }

        // The tab draws in the palette chosen, and the checked tab's text
        // stands out from the checked background in both palettes (the dark
        // palette's button colour is a light orange, the light palette's a
        // dark one, which neither window text stands out from).
        function test_checked_tab_text_stands_out_data() {
            return [
                { tag: "dark", dark: true, role: "buttonText", window: "#1e1f22" },
                { tag: "light", dark: false, role: "buttonText", window: "#f4f4f6" },
            ]
        }
        function test_checked_tab_text_stands_out(data) {
            helper.setDark(data.dark)
            var tab = createTemporaryObject(tabButton, root, { checked: true })
            var label = tab.contentItem.children[0]
            // Its own palette is the one chosen, not the style's.
            verify(Qt.colorEqual(tab.colors.window, data.window), "window " + tab.colors.window)
            verify(Qt.colorEqual(label.color, tab.colors[data.role]), label.color + " is not " + data.role)
            verify(tab.contrast(label.color, tab.checkedColor) >= 4.5,
                   label.color + " on " + tab.checkedColor + ": " + tab.contrast(label.color, tab.checkedColor))
            tab.checked = false
            verify(Qt.colorEqual(label.color, tab.colors.windowText), "unchecked " + label.color)
            helper.setDark(true)
        }

        // A ticked box shows its tick in any colour (a map object's own): the
        // tick stands out 3:1 from what it lies on in the box, and the box's
        // edge 3:1 from the panel around it, on both palettes.
        function test_a_tick_of_any_colour_shows_data() {
            var rows = []
            var colours = ["#ffffff", "#f7af00", "#808080", "#e53935", "#1f3a93", "#000000", ""]
            for (var dark of [false, true]) {
                for (var colour of colours) {
                    for (var state of [Qt.Checked, Qt.PartiallyChecked])
                        rows.push({ tag: (dark ? "dark " : "light ") + (colour || "text colour")
                                         + (state === Qt.Checked ? "" : " partly"),
                                    dark: dark, colour: colour, state: state })
                }
            }
            return rows
        }
        function test_a_tick_of_any_colour_shows(data) {
            helper.setDark(data.dark)
            var scene = createTemporaryObject(tickedBox, root)
            var box = scene.box
            if (data.colour !== "")
                box.color = data.colour
            box.tristate = true
            box.checkState = data.state
            waitForRendering(scene)
            var image = grabImage(scene)
            var r = box.indicator.mapToItem(scene, 0, 0, box.indicator.width, box.indicator.height)
            var middle = Math.floor(r.y + r.height / 2)
            var tick = image.pixel(Math.floor(r.x + r.width / 2), middle)
            // Between the frame and the tick, and outside the box.
            var inBox = image.pixel(Math.floor(r.x + 3.5), middle)
            var around = image.pixel(Math.floor(r.x) - 3, middle)
            var edge = [image.pixel(Math.floor(r.x), middle), image.pixel(Math.floor(r.x) + 1, middle)]
            var edgeContrast = Math.max(contrast(edge[0], around), contrast(edge[1], around))
            helper.setDark(true)
            verify(contrast(tick, inBox) >= 3, "the tick " + tick + " on " + inBox + ": " + contrast(tick, inBox))
            verify(edgeContrast >= 3, "the box's edge " + edge + " on " + around + ": " + edgeContrast)
        }
        function contrast(a, b) { return Contrast.ratio(a, b) }

        function test_grabber_flash() {
            var scene = createTemporaryObject(grabber, root)
            waitForRendering(scene)
            scene.grabber.copyToClipBoard()
            // Mid-flash the border outside the shrunk mask is black and the
            // inside is tinted.
            tryVerify(function() { return Qt.colorEqual(grabImage(scene).pixel(1, 1), "black") }, 1000, "black border")
            var centre = grabImage(scene).pixel(100, 50)
            verify(!Qt.colorEqual(centre, "black"))
            tryVerify(function() { return Qt.colorEqual(grabImage(scene).pixel(1, 1), "#00ff00") }, 1000, "flash over")
        }

        function findText(item, text) {
            if (item.text === text && item.color !== undefined)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = findText(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }
        function rowY(list, name) {
            return findChild(list, "row " + name).mapToItem(list, 0, 0).y
        }
    }
}
