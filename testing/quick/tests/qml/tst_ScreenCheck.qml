import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Templates as T
import QtTest
import Color 1.0
import Control 1.0 as C

// The check every screenshot passes: each small screen below shows one fault
// (or none), and the check names it.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: sound
        Rectangle {
            color: palette.window
            Text { x: 10; y: 10; text: "Windows text"; color: palette.windowText }
            C.Button { x: 10; y: 40; text: "Primary" }
            C.Button { x: 10; y: 80; text: "Flat"; flat: true }
            C.Button { x: 10; y: 120; text: "Disabled"; enabled: false }
            C.Button { x: 150; y: 120; text: "Flat disabled"; flat: true; enabled: false }
            // A colour a screen fixes on purpose.
            Text { x: 150; y: 10; text: "Range min"; color: "#FFB204" }
        }
    }
    Component {
        id: faint
        Rectangle {
            color: "#666666"
            Text { x: 10; y: 10; text: "Faint"; color: "#777777" }
        }
    }
    Component {
        id: sameColour
        Rectangle {
            color: "#202020"
            Text { x: 10; y: 10; text: "Unseen"; color: "#202020" }
        }
    }
    Component {
        id: faintIcon
        Rectangle {
            color: "#202020"
            C.ColorizedIcon { x: 10; y: 10; width: 24; height: 24; source: "qrc:/icons/help.png"; color: "#333333" }
        }
    }
    Component {
        id: onePalette
        Rectangle {
            color: palette.window
            Text { x: 10; y: 10; text: "Fixed light"; color: "#e8e8ea" }
        }
    }
    Component {
        id: dimmedTwice
        Rectangle {
            color: palette.window
            C.Button { x: 10; y: 10; text: "Import"; enabled: false; opacity: 0.4 }
        }
    }
    Component {
        id: faintDisabled
        Rectangle {
            color: "#666666"
            Item {
                enabled: false
                Text { x: 10; y: 10; text: "Faint off"; color: "#777777" }
            }
        }
    }
    // A Quick Controls icon in its own light grey on a light window.
    Component {
        id: paleControlIcon
        Rectangle {
            color: "#f4f4f6"
            QQC.ToolButton {
                x: 10; y: 10; width: 40; height: 40
                flat: true
                icon.source: "qrc:/icons/help.png"
                icon.color: "transparent"
                icon.width: 30; icon.height: 30
            }
        }
    }
    Component {
        id: faintTintedControlIcon
        Rectangle {
            color: "#202020"
            QQC.ToolButton {
                x: 10; y: 10; width: 40; height: 40
                flat: true
                icon.source: "qrc:/icons/help.png"
                icon.color: "#333333"
                icon.width: 30; icon.height: 30
            }
        }
    }
    // Ticked, but the tick is drawn in the colour behind it.
    Component {
        id: paleTick
        Rectangle {
            color: "#f4f4f6"
            T.CheckBox {
                x: 10; y: 10; width: 30; height: 30
                checked: true
                indicator: Rectangle { width: 20; height: 20; color: "#ffffff"; border.color: "#fafafa" }
            }
        }
    }
    Component {
        id: textOverText
        Rectangle {
            color: palette.window
            Text { x: 10; y: 10; text: "First text"; color: palette.windowText }
            Text { x: 30; y: 12; text: "Second text"; color: palette.windowText }
        }
    }
    Component {
        id: textOverButton
        Rectangle {
            color: palette.window
            C.Button { x: 10; y: 10; width: 120; text: "Go" }
            Text { x: 20; y: 30; text: "A tip running long"; color: palette.windowText }
        }
    }
    Component {
        id: hoveredPale
        Rectangle {
            color: palette.window
            Rectangle {
                x: 10; y: 10; width: 200; height: 40
                color: pointer.hovered ? Qt.rgba(palette.windowText.r, palette.windowText.g,
                                                 palette.windowText.b, 0.9) : "transparent"
                HoverHandler { id: pointer }
            }
            Text { x: 20; y: 20; text: "Notification"; color: palette.windowText }
        }
    }

    Component {
        id: fixedPalette
        Rectangle {
            color: palette.window
            C.TextField { x: 10; y: 10; text: "typed"; palette.window: "#ffffff"; palette.windowText: "#000000" }
        }
    }
    // No item above the field ever reads a palette.
    Component {
        id: bareField
        Item {
            C.TextField { x: 10; y: 10; text: "typed" }
        }
    }

    // A bar of controls under an opaque panel drawn over it (a drawer opened
    // over a player's buttons): the panel's texts, pictures and hovered
    // controls lie where the bar's are, but only the panel is seen.
    Component {
        id: coveredBar
        Rectangle {
            color: palette.window
            C.Button { x: 0; y: 100; text: "Play" }
            Text { x: 100; y: 104; text: "0:00.000 / 0:00.000"; color: palette.windowText }
            C.Button { x: 260; y: 100; text: "Step" }
            Rectangle {
                x: 0; y: 90; width: 400; height: 210
                color: palette.window
                Image { x: 0; y: 0; width: 60; height: 34; source: "qrc:/icons/help.png" }
                C.CheckBox { x: 64; y: 4; width: 200; text: "Export the frames" }
                Text { x: 4; y: 36; text: "Export the project"; color: palette.windowText }
            }
        }
    }

    // A menu opened over the screen: drawn in the window's overlay, which the
    // window's own content item holds.
    Component {
        id: openMenu
        Rectangle {
            property alias menuText: menuText
            color: palette.window
            QQC.Popup {
                x: 20; y: 20; width: 200; height: 60
                visible: true
                background: Rectangle { color: palette.window; border.color: palette.windowText }
                contentItem: Text { id: menuText; text: "Show thermal"; color: palette.windowText }
            }
        }
    }

    // A screen that goes while it is checked: its loader drops it on the
    // next turn of the event loop after the palette changes (a page rebuilt
    // for the other palette).
    Component {
        id: goneOnPaletteChange
        Item {
            property alias screen: loader.item
            Connections {
                target: PalettesBase
                function onCurrentChanged() { Qt.callLater(function() { loader.active = false }) }
            }
            Loader {
                id: loader
                anchors.fill: parent
                sourceComponent: Rectangle {
                    color: palette.window
                    Text { x: 10; y: 10; text: "Going"; color: palette.windowText }
                    C.Button { x: 10; y: 40; text: "Hovered" }
                }
            }
        }
    }

    TestCase {
        name: "ScreenCheck"
        when: windowShown

        function screen(component) {
            var item = createTemporaryObject(component, root, { width: root.width, height: root.height })
            verify(item)
            waitForRendering(item)
            return item
        }

        function test_sound_screen_passes() {
            compare(screenshots.check(screen(sound)), [])
        }

        function test_what_an_opaque_panel_covers_is_not_judged() {
            compare(screenshots.check(screen(coveredBar)), [])
        }

        // Controls draw with the application's palette, in whatever item
        // they sit.
        function test_controls_follow_the_application_palette() {
            compare(screenshots.check(screen(bareField)), [])
        }

        // Checked from the whole window, a pop-up's texts are judged as drawn
        // and keep their opacity afterwards.
        function test_a_popup_checked_from_the_window_is_left_as_it_was() {
            var item = screen(openMenu)
            var window = root.Window.window
            compare(screenshots.check(window.contentItem), [])
            compare(item.menuText.opacity, 1)
            compare(screenshots.check(window.contentItem), [])
        }

        // The check ends without the screen and says so.
        function test_a_screen_deleted_during_the_check_is_told() {
            var holder = screen(goneOnPaletteChange)
            var checked = holder.screen
            verify(checked)
            var findings = screenshots.check(checked)
            verify(!holder.screen, "the screen went during the check")
            verify(findings.some(function(f) { return /deleted during the check/.test(f) }),
                   "expected the screen's going among:\n" + findings.join("\n"))
        }

        function test_faults_are_named_data() {
            return [
                { tag: "faint text", component: faint, expected: /Text "Faint".*contrast .*needs 4.5:1/ },
                { tag: "text in its background's colour", component: sameColour,
                  expected: /"Unseen".*contrast 1.00:1/ },
                { tag: "faint icon", component: faintIcon, expected: /ColorizedIcon.*help.png.*needs 3:1/ },
                { tag: "readable in one palette only", component: onePalette,
                  expected: /^light: Text "Fixed light"/ },
                { tag: "disabled button dimmed twice", component: dimmedTwice,
                  expected: /disabled Text "Import".*opacity 0.24 inside its Button, which dims it to 0.6/ },
                { tag: "disabled text that does not read", component: faintDisabled,
                  expected: /disabled Text "Faint off".*contrast .*needs 3:1/ },
                { tag: "control icon in its own pale colour", component: paleControlIcon,
                  expected: /IconImage.*help.png.* has contrast .*needs 3:1/ },
                { tag: "faint tinted control icon", component: faintTintedControlIcon,
                  expected: /IconImage.*help.png.* has contrast .*needs 3:1/ },
                { tag: "tick in the colour behind it", component: paleTick,
                  expected: /the tick of CheckBox.* has contrast .*needs 3:1/ },
                { tag: "text over text", component: textOverText,
                  expected: /"First text".* overlaps Text "Second text"/ },
                { tag: "text over a button", component: textOverButton,
                  expected: /"A tip running long".* overlaps the control/ },
                { tag: "control on a palette of its own", component: fixedPalette,
                  expected: /TextField "typed".* keeps the window colour #ffffff in both palettes/ },
                { tag: "pale while hovered", component: hoveredPale,
                  expected: /hovering .*: Text "Notification".*contrast/ },
            ]
        }
        function test_faults_are_named(data) {
            var findings = screenshots.check(screen(data.component))
            verify(findings.some(function(f) { return data.expected.test(f) }),
                   "expected " + data.expected + " among:\n" + findings.join("\n"))
        }
    }
}
