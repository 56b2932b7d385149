import QtQuick
import QtTest
import Color 1.0
import Effects 1.0 as E
import Panel 1.0 as P
import Settings 1.0
import Window 1.0 as W

Item {
    id: root
    width: 800
    height: 600

    Rectangle { id: backdrop; width: 200; height: 200; color: "tomato" }
    Rectangle { id: shape; width: 100; height: 100; radius: 50; visible: false }
    Component { id: mask; E.Mask { width: 100; height: 100; source: backdrop; maskSource: shape; invert: true } }
    Component { id: acrylic; E.Acrylic { width: 100; height: 100; source: backdrop; rect: Qt.rect(0, 0, 100, 100) } }
    Component {
        id: window
        W.FramelessWindow { width: 400; height: 300; visible: true }
    }
    Component {
        id: columnView
        SettingsColumnView { width: 300; height: 300 }
    }

    TestCase {
        name: "Modules"
        when: windowShown

        function test_effects() {
            verify(createTemporaryObject(mask, root) !== null)
            verify(createTemporaryObject(acrylic, root) !== null)
        }

        function test_color_follows_the_palettes_manager() {
            compare(PalettesBase.isDark, true)
            var changes = 0
            var count = function() { ++changes }
            PalettesBase.currentChanged.connect(count)
            PalettesBase.isDark = false
            compare(changes, 1)
            PalettesBase.isDark = true
            compare(changes, 2)
            PalettesBase.currentChanged.disconnect(count)
        }

        function test_panel_rows_data() {
            return ["PanelRow { title: 'Row' }",
                    "ComboBox { title: 'Selected robot'; textRole: 'serial'; valueRole: 'uid'; model: [{ serial: 'A1', uid: 'u1' }] }",
                    "RangeSlider { title: 'Map Slice'; from: 0; to: 100; hasLimitValues: false; hoverable: false }",
                    "NumericSetter { title: 'Point Size'; minimumValue: 1; maximumValue: 200; resetValue: 100; suffix: '%' }",
                    "CheckBox { title: 'Show drone'; checked: true; tooltip: 'Shows the 3D drone model.' }",
                    "Switch { title: 'Analytics'; checked: true }",
                    "TextField { title: 'Name'; text: 'x'; background: false }",
                    "FlickableTextArea { title: 'Comment'; placeholderText: 'Enter a comment...' }",
                    "Segments { title: 'Criticality' }",
                    "Enclave { title: 'Tags'; titleHeight: 34; hoverable: false }",
                    "Sections { Section { title: 'Snapshot' } }",
                    "Button { title: 'Reset'; text: 'Reset' }",
                    "BottomDrawer { openedPosition: 0.5; closedPosition: 0.1 }"].map(function(text) {
                        return { tag: text.split(" ")[0], text: text } })
        }
        function test_panel_rows(data) {
            var object = Qt.createQmlObject("import Panel 1.0\n" + data.text, root, data.tag)
            verify(object !== null)
            object.destroy()
        }

        function test_bottom_drawer_positions() {
            var drawer = Qt.createQmlObject("import Panel 1.0\nBottomDrawer { openedPosition: 0.5; closedPosition: 0.1 }", root, "drawer")
            compare(drawer.position, 0.1)
            drawer.open()
            compare(drawer.position, 0.5)
            drawer.close()
            compare(drawer.opened, false)
            drawer.destroy()
        }

        function test_window_popup() {
            var w = createTemporaryObject(window, root)
            verify(w.titleBarWidth > 0 && w.titleBarWidth < w.width)
            var popup = w.createPopup(Qt.resolvedUrl("TestPopup.qml"))
            verify(popup !== null)
            tryCompare(popup, "opened", true)
            ignoreWarning(new RegExp("Window: cannot create popup"))
            compare(w.createPopup(Qt.resolvedUrl("Missing.qml")), null)
            w.fullScreen = true
            w.fullScreen = false
        }

        function test_settings_page_host() {
            compare(SettingsPages.pageFor(plainObject), "")
            verify(SettingsPages.pageFor(graphicsGroup).indexOf("GraphicsPage.qml") >= 0)
            var host = createTemporaryObject(columnView, root, { groups: [graphicsGroup] })
            var page = null
            function findPage(item) {
                if (item.item !== undefined && item.item !== null && "group" in item.item)
                    return item.item
                for (var i = 0; i < item.children.length; ++i) {
                    var found = findPage(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            tryVerify(function() { page = findPage(host); return page !== null })
            compare(page.group, graphicsGroup)
            compare(page.model.pageName, "graphics page")
        }
    }
}
