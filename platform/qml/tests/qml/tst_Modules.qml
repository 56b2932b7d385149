import QtQuick
import QtQuick.Window
import QtTest
import Color 1.0
import Effects 1.0 as E
import Settings 1.0
import Settings.impl 1.0
import Window 1.0 as W

// Effects, Color, Window and Settings with the members the screens use.
Item {
    id: root
    width: 800
    height: 600

    Rectangle { id: backdrop; width: 200; height: 200; color: "#ff0000" }
    Rectangle { id: disc; width: 200; height: 200; radius: 100; visible: false }
    Component { id: mask; E.Mask { width: 200; height: 200; source: backdrop; maskSource: disc } }
    Component { id: acrylic; E.Acrylic { width: 100; height: 100; source: backdrop; rect: Qt.rect(0, 0, 100, 100) } }
    Component { id: blur; E.Blur { width: 200; height: 200; source: backdrop; radius: 10 } }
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

        // The colour at (x, y) of the item as drawn, as "#rrggbb".
        function pixel(item, x, y) {
            var image = grabImage(item)
            return String(image.pixel(x, y)).substring(0, 7)
        }

        function test_mask_data() {
            return [{ tag: "shows the source inside the mask", invert: false },
                    { tag: "inverted, shows it outside", invert: true }]
        }
        function test_mask(data) {
            var item = createTemporaryObject(mask, root, { x: 300, invert: data.invert })
            waitForRendering(item)
            var image = grabImage(item)
            compare(Qt.colorEqual(image.pixel(100, 100), "#ff0000"), !data.invert, "centre")
            compare(Qt.colorEqual(image.pixel(3, 3), "#ff0000"), data.invert, "corner")
        }

        function test_acrylic_and_blur() {
            var glass = createTemporaryObject(acrylic, root, { x: 300 })
            var blurred = createTemporaryObject(blur, root, { x: 500 })
            waitForRendering(blurred)
            // The middle of a uniform red area stays red when blurred.
            verify(Qt.colorEqual(grabImage(glass).pixel(50, 50), "#ff0000"), "acrylic")
            verify(Qt.colorEqual(grabImage(blurred).pixel(100, 100), "#ff0000"), "blur")
        }

        function test_color_palettes() {
            compare(PalettesBase.isDark, true)
            var changes = 0
            var count = function() { ++changes }
            PalettesBase.currentChanged.connect(count)
            helper.setDark(false)
            compare(PalettesBase.isDark, false)
            compare(changes, 1)
            helper.setDark(false)
            compare(changes, 1, "no signal without a change")
            helper.setDark(true)
            compare(PalettesBase.isDark, true)
            compare(changes, 2)
            PalettesBase.currentChanged.disconnect(count)
            // The palettes' colours are those of the palettes in use.
            compare(PalettesBase.dark.window, helper.paletteColor(true, "window"))
            compare(PalettesBase.dark.windowText, helper.paletteColor(true, "windowText"))
            compare(PalettesBase.light.window, helper.paletteColor(false, "window"))
            compare(PalettesBase.light.windowText, helper.paletteColor(false, "windowText"))
            verify(!Qt.colorEqual(PalettesBase.light.window, PalettesBase.dark.window))
        }

        function test_window_popup() {
            var w = createTemporaryObject(window, root)
            // By default the whole band up to the window buttons; given a
            // width, the last that many pixels of the band (what lies left of
            // them, such as a view's tabs, takes its own clicks).
            var bar = findChild(w.contentItem, "titleBar")
            var buttons = findChild(w.contentItem, "windowButtons")
            compare(w.titleBarWidth, w.width)
            compare(bar.x, 0)
            compare(bar.width, w.width - buttons.width)
            w.titleBarWidth = 300
            compare(bar.x, w.width - 300)
            compare(bar.width, 300 - buttons.width)
            var popup = w.createPopup(Qt.resolvedUrl("TestPopup.qml"))
            verify(popup !== null)
            tryCompare(popup, "opened", true)
            compare(popup.parent, w.contentItem)
            ignoreWarning(new RegExp("Window: cannot create popup"))
            compare(w.createPopup(Qt.resolvedUrl("Missing.qml")), null)
        }

        function test_window_buttons_hide_in_full_screen() {
            var w = createTemporaryObject(window, root)
            var buttons = findChild(w.contentItem, "windowButtons")
            verify(buttons.visible)
            w.showFullScreen()
            tryCompare(w, "visibility", Window.FullScreen)
            tryCompare(buttons, "visible", false)
            compare(findChild(w.contentItem, "titleBar").visible, false)
            w.showNormal()
            tryCompare(buttons, "visible", true)
        }

        function test_settings_page_host_data() {
            return [{ tag: "given groups", groups: [plainGroup, graphicsGroup] },
                    { tag: "the settings register's groups", groups: undefined }]
        }
        function test_settings_page_host(data) {
            compare(SettingsPages.pageFor(plainObject), "")
            verify(SettingsPages.pageFor(graphicsGroup).indexOf("GraphicsPage.qml") >= 0)
            var host = createTemporaryObject(columnView, root, data.groups === undefined ? {} : { groups: data.groups })
            compare(host.groups.length, 2)
            var pages = []
            function findPages(item) {
                if (item.item !== undefined && item.item !== null)
                    pages.push(item.item)
                for (var i = 0; i < item.children.length; ++i)
                    findPages(item.children[i])
            }
            tryVerify(function() { pages = []; findPages(host); return pages.length === 1 })
            // The page of the registered group, given its model; the group
            // without a page shows nothing.
            compare(pages[0].settings.pageName, "graphics page")
            compare(pages[0].width, host.availableWidth)
        }
    }
}
