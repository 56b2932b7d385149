import QtQuick
import QtTest
import Control 1.0 as C

// A page of every control, dark and light, saved under build/screenshots/;
// the window colour follows the chosen palette.
Item {
    id: root
    width: 1280
    height: 900

    Rectangle {
        id: page
        anchors.fill: parent
        color: palette.window
        Flow {
            id: flow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 12
        }
    }

    readonly property var shown: [
        "C.Button { text: 'Primary'; source: 'qrc:/icons/zoom.png' }",
        "C.Button { text: 'Secondary'; primary: false }",
        "C.Button { text: 'Flat'; flat: true; primary: false }",
        "C.CancelableButton { defaultText: 'Cancelable' }",
        "C.ValidationButton { defaultText: 'Validate'; validationText: 'Sure?' }",
        "C.SafeButton { text: 'Safe' }",
        "C.MultipleClickButton { text: 'Triple' }",
        "C.BrowseButton {}",
        "C.BrowseFileButton {}",
        "C.ClipboardButton { copy: 'x' }",
        "C.CheckBox { text: 'Check'; checked: true }",
        "C.CheckBox { text: 'Partial'; tristate: true; checkState: Qt.PartiallyChecked }",
        "C.Switch { checked: true }",
        "C.Switch {}",
        "C.Slider { value: 0.4 }",
        "C.RangeSlider { from: 0; to: 100; first.value: 20; second.value: 70; width: 240 }",
        "C.SpinBox { decimals: 2; realValue: 12.34; width: 120 }",
        "C.ComboBox { model: ['Metric', 'Imperial']; width: 140 }",
        "C.TextField { text: 'Text field' }",
        "C.TextArea { text: 'Text area'; width: 200 }",
        "C.FlickableTextArea { text: 'Flickable'; width: 200 }",
        "C.EditableText { text: 'Editable text' }",
        "C.EditableNumber { value: 42 }",
        "C.ProgressBar { from: 0; to: 100; value: 60; leftText: 'Upload'; rightText: '60%'; width: 200 }",
        "C.BusyIndicator { running: true }",
        "C.Camembert { width: 60; height: 60; value: 65; color: palette.button }",
        "C.ColorBox { color: 'tomato' }",
        "C.ColorizedIcon { source: 'qrc:/icons/idea.png'; width: 30; height: 30; color: palette.button }",
        "C.IconLabel { source: 'qrc:/icons/help.png'; text: 'Icon label'; height: 24 }",
        "C.IconNotification { source: 'qrc:/icons/copy.png'; text: '3'; height: 30; width: 60 }",
        "C.HelpButton { title: 'Help' }",
        "C.Separator { text: 'Separator'; width: 240 }",
        "C.VerticalSeparator { height: 60 }",
        "C.Text { text: 'Text' }",
        "C.Segments { C.Segment { text: 'One' } C.Segment { text: 'Two' } C.Segment { text: 'Three' } }",
        "C.TabBar { width: 300; C.TabButton { text: 'Tab one' } C.TabButton { text: 'Tab two' } }",
        "C.HorizontalTabButton { text: 'Horizontal'; checked: true; icon.source: 'qrc:/icons/zoom.png' }",
        "C.NavigationRail { height: 200; C.NavigationButton { text: 'home'; iconChecked: 'qrc:/icons/idea.png'; iconUnchecked: 'qrc:/icons/idea.png' } C.NavigationButton { text: 'help'; iconChecked: 'qrc:/icons/help.png'; iconUnchecked: 'qrc:/icons/help.png' } }",
        "C.NumericSetter { iconSource: 'qrc:/icons/zoom.png'; maximumValue: 10; value: 4 }",
        "C.ToolBar { width: 200; C.ToolButton { icon.source: 'qrc:/icons/copy.png' } }",
        "C.SearchBox { width: 200 }",
        "C.OverlayedMenu { height: 200; C.OverlayedButton { source: 'qrc:/icons/zoom.png' } C.OverlayedButton { source: 'qrc:/icons/copy.png' } C.OverlayedButton { source: 'qrc:/icons/close.png' } }",
        "C.DropArea { title: 'Drop here'; subtitle: 'files'; width: 420; height: 260 }",
        "C.DragNDrop { listModel: 3; contentItem: Component { Text { text: 'Row ' + index; color: palette.windowText } } }",
        "C.Splitter { width: 300; height: 80; Rectangle { implicitWidth: 150; color: palette.mid } Rectangle { implicitWidth: 140; color: palette.base } }",
    ]

    TestCase {
        name: "Gallery"
        when: windowShown

        function initTestCase() {
            for (var i = 0; i < shown.length; ++i)
                Qt.createQmlObject("import QtQuick\nimport QtQuick.Controls\nimport Control 1.0 as C\n" + shown[i], flow, "gallery" + i)
        }
        function cleanupTestCase() {
            helper.setDark(true)
        }

        function test_gallery_data() {
            return [
                { tag: "dark", dark: true, window: "#1e1f22" },
                { tag: "light", dark: false, window: "#f4f4f6" },
            ]
        }
        function test_gallery(data) {
            helper.setDark(data.dark)
            waitForRendering(page)
            wait(100)
            var image = grabImage(page)
            // In the page's margin, where no control reaches however much
            // room its text takes.
            compare(String(image.pixel(3, 3)), data.window)
            verify(screenshots.save(page, "control-gallery-" + data.tag) !== "")
        }
    }
}
