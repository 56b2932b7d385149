import QtQuick
import QtQuick.Controls as QQC
import QtTest
import Control 1.0 as C
import Panel 1.0 as P

// Each Panel type made with the members the screens set, read and call.
Item {
    id: root
    width: 800
    height: 600

    Column {
        id: column
        width: 300

        P.ComboBox {
            id: robots
            title: "Selected robot"
            model: [{ serial: "A1", uid: "u1" }, { serial: "B2", uid: "u2" }]
            textRole: "serial"
            valueRole: "uid"
        }
        P.ComboBox {
            id: shading
            title: "Shading"
            model: [{ text: "Original", tooltip: "Simple points with a fixed size in pixels" },
                    { text: "Circle", tooltip: "Circular points with a physical size" }]
            textRole: "text"
            tooltipRole: "tooltip"
            currentIndex: 1
        }
        P.RangeSlider {
            id: slice
            property real moves: 0
            title: "Map Slice"
            from: 0
            to: 100
            hoverable: false
            hasLimitValues: false
            first.value: 20
            second.value: 80
            customHandlerValueFirst: "1.2 m"
            customHandlerValueSecond: "9.8 m"
            first.onMoved: ++moves
        }
        P.NumericSetter {
            id: pointSize
            title: "Point Size"
            minimumValue: 1
            resetValue: 100
            maximumValue: 200
            suffix: "%"
            hoverable: false
        }
        P.CheckBox {
            id: showDrone
            title: "Show drone"
            tooltip: "Shows the 3D drone model."
            checked: true
        }
        P.Switch {
            id: analytics
            identifier: "analytics_optin_switch"
            title: "<b>LUMERIS ANALYTICS</b> - Required"
            checked: true
            Text { id: explanation; width: parent.width; wrapMode: Text.Wrap; text: "As part of the beta of this software, Korvane is recording data about the usage of this tool." }
        }
        P.Button {
            id: paletteButton
            property int clicks: 0
            identifier: "switch_palette"
            title: "Palette: " + (checked ? "Dark" : "Light")
            text: checked ? "Switch to Light" : "Switch to Dark"
            checkable: true
            onClicked: ++clicks
        }
        P.Button {
            id: exportAll
            property int clicks: 0
            title: "Export all Points of Interest"
            text: "Export"
            onClicked: ++clicks
        }
    }

    Component {
        id: poiPanel
        Column {
            property alias name: name
            property alias comment: comment
            property alias criticality: criticality
            property alias tags: tags
            property string written
            property int level: 2
            width: 400
            P.TextField {
                id: name
                title: "Name"
                text: "bridge pier"
                background: false
                textBackgroundColor: "transparent"
                onEditingFinished: written = text
            }
            P.FlickableTextArea {
                id: comment
                title: "Comment"
                placeholderText: "Enter a comment..."
                background: false
                textBackgroundColor: "transparent"
            }
            P.Segments {
                id: criticality
                title: "Criticality"
                onCurrentChanged: if (current) level = current.value
                Repeater {
                    model: [{ text: "None", value: 0 }, { text: "Low", value: 1 }, { text: "Medium", value: 2 }]
                    C.Segment {
                        required property var modelData
                        text: modelData.text
                        value: modelData.value
                        Component.onCompleted: if (value === 2) criticality.current = this
                    }
                }
            }
            P.Enclave {
                id: tags
                title: "Tags"
                titleHeight: 34
                hoverable: false
                C.Button { objectName: "edit"; text: "edit" }
            }
            P.Sections {
                P.Section { objectName: "snapshot"; title: "Snapshot"; Text { text: "comment" } }
            }
        }
    }

    Component {
        id: page
        Item {
            property alias drawer: drawer
            width: 400
            height: 400
            P.BottomDrawer {
                id: drawer
                openedPosition: 0.5
                closedPosition: 30 / height
                Rectangle { objectName: "tabs"; width: parent.width; height: 30; color: "blue" }
            }
        }
    }

    TestCase {
        name: "Panel"
        when: windowShown

        function test_combo_box_values() {
            compare(robots.currentIndex, 0)
            compare(robots.currentValue, "u1")
            var values = []
            var record = function() { values.push(robots.currentValue) }
            robots.currentValueChanged.connect(record)
            robots.currentIndex = 1
            robots.currentValueChanged.disconnect(record)
            compare(values, ["u2"])
            compare(shading.currentIndex, 1)
        }

        function test_range_slider_handles() {
            compare(slice.first.value, 20)
            compare(slice.second.value, 80)
            compare(slice.from, 0)
            compare(slice.to, 100)
            slice.first.value = 30
            compare(slice.first.value, 30)
            compare(slice.moves, 0, "moved only for the user")
        }

        function test_numeric_setter_starts_at_reset_value() {
            compare(pointSize.value, 100)
            pointSize.value = 150
            compare(pointSize.value, 150)
            pointSize.value = 100
        }

        function test_check_box_tooltip_after_half_a_second() {
            var tip = findChild(showDrone, "tooltip")
            compare(tip.text, "Shows the 3D drone model.")
            mouseMove(showDrone, 10, showDrone.height / 2)
            wait(250)
            compare(tip.visible, false, "not yet after 250 ms")
            tryCompare(tip, "visible", true, 1000)
            mouseMove(root, root.width - 5, root.height - 5)
            tryCompare(tip, "visible", false)
            compare(showDrone.checked, true)
            showDrone.checked = false
            compare(showDrone.checked, false)
        }

        function test_switch_logs_and_wraps_its_explanation() {
            eventRecorder.clear()
            analytics.checked = false
            compare(eventRecorder.last().name, "analytics_optin_switch")
            analytics.checked = true
            verify(explanation.width <= analytics.width)
            verify(explanation.lineCount > 1, "wrapped to the switch's width")
            verify(analytics.height >= explanation.y + explanation.height)
        }

        function test_checkable_button() {
            compare(paletteButton.text, "Switch to Dark")
            compare(paletteButton.title, "Palette: Light")
            eventRecorder.clear()
            mouseClick(paletteButton, paletteButton.width - 20, paletteButton.height / 2)
            compare(paletteButton.clicks, 1)
            compare(paletteButton.checked, true)
            compare(paletteButton.text, "Switch to Light")
            compare(eventRecorder.last().name, "switch_palette")
            mouseClick(exportAll, exportAll.width - 20, exportAll.height / 2)
            compare(exportAll.clicks, 1)
        }

        function test_point_of_interest_fields() {
            var panel = createTemporaryObject(poiPanel, root, { y: 300 })
            compare(panel.name.text, "bridge pier")
            compare(panel.name.title, "Name")
            panel.name.text = "north pier"
            panel.name.editingFinished()
            compare(panel.written, "north pier")
            compare(panel.comment.placeholderText, "Enter a comment...")
            // The segment whose value matched at creation is current.
            compare(panel.criticality.current.value, 2)
            compare(panel.level, 2)
            compare(panel.tags.titleHeight, 34)
            verify(findChild(panel.tags, "edit") !== null)
            compare(findChild(panel, "snapshot").title, "Snapshot")
        }

        function test_segments_selection_writes_the_value() {
            var panel = createTemporaryObject(poiPanel, root, { y: 300 })
            var low = null
            for (var i = 0; i < panel.criticality.children.length; ++i) {
                var row = panel.criticality.children[i]
                for (var j = 0; j < row.children.length; ++j)
                    if (row.children[j].value === 1)
                        low = row.children[j]
            }
            verify(low !== null)
            mouseClick(low)
            compare(panel.criticality.current, low)
            compare(panel.level, 1)
        }

        function test_bottom_drawer() {
            var item = createTemporaryObject(page, root, { x: 400 })
            var drawer = item.drawer
            compare(drawer.height, 400)
            // Closed at start: only the 30-pixel tab band shows.
            tryCompare(drawer, "y", 370)
            compare(drawer.openness, 0)
            drawer.open()
            tryCompare(drawer, "y", 200)
            compare(drawer.openness, 1)
            mouseClick(findChild(drawer, "grip"))
            tryCompare(drawer, "y", 370)
            mouseClick(findChild(drawer, "grip"))
            tryCompare(drawer, "y", 200)
        }

        // A new size of the page moves the drawer to its place at once,
        // opened or closed: it does not slide over the page being laid out.
        function test_bottom_drawer_follows_its_page_at_once() {
            var item = createTemporaryObject(page, root, { x: 400, height: 200 })
            var drawer = item.drawer
            tryCompare(drawer, "y", 170)
            item.height = 400
            compare(drawer.y, 370)
            drawer.open()
            tryCompare(drawer, "openness", 1)
            item.height = 300
            compare(drawer.y, 150)
        }
    }
}
