import QtQuick
import QtQuick.Controls
import QtTest

// Every text of a test is drawn with the runner's font, whatever family it
// asks for and whatever fonts the machine has (including other families of
// the runner's font package).
Item {
    id: root
    width: 400
    height: 300

    Text { id: plain; text: "Veldra 123" }
    Text { id: bold; y: 30; text: "Veldra 123"; font.bold: true }
    Label { id: label; y: 60; text: "Veldra 123" }
    Component { id: asking; Text { text: "Veldra 123" } }

    TestCase {
        name: "Fonts"
        when: windowShown

        function initTestCase() {
            verify(testFontFamily !== "", "the runner names its font")
        }

        function test_application_font() {
            compare(Qt.application.font.family, testFontFamily)
        }

        function test_default_text_data() {
            return [
                { tag: "Text", item: plain },
                { tag: "bold Text", item: bold },
                { tag: "Label", item: label },
            ]
        }
        function test_default_text(data) {
            compare(data.item.font.family, testFontFamily, "asked for")
            compare(data.item.fontInfo.family, testFontFamily, "drawn with")
        }

        function test_any_family_is_drawn_with_the_runner_font_data() {
            return ["sans-serif", "serif", "monospace", "Sans Serif", "DejaVu Sans", "DejaVu Serif",
                    "Liberation Mono", "Liberation Serif", "Noto Sans", "Arial", "no such family"]
                .map(function(family) { return { tag: family, family: family } })
        }
        function test_any_family_is_drawn_with_the_runner_font(data) {
            var text = createTemporaryObject(asking, root)
            text.font.family = data.family
            compare(text.font.family, data.family)
            compare(text.fontInfo.family, testFontFamily)
            // The same glyphs: the same width as the default text.
            compare(text.contentWidth, plain.contentWidth)
        }
    }
}
