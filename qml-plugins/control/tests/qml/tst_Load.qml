import QtQuick
import QtTest
import Control 1.0

// Every document the plug-in carries is registered and loads; its icons and
// shader are in the resources.
Item {
    id: root
    width: 800
    height: 600

    readonly property var registered: [
        "BrowseButton", "BrowseFileButton", "BusyIndicator", "BusyOverlay", "Button", "CancelableButton",
        "CheckBox", "ClipboardButton", "CollapsableToolBar", "ColorBox", "ColorizedIcon", "ComboBox",
        "ConfirmationPopup", "ContextItem", "ContextMenu", "DragNDrop", "DropArea", "EditableNumber",
        "EditableText", "FileDialog", "FlickableTextArea", "FolderDialog", "Frost", "FrostedPart", "GridView", "HelpButton",
        "HorizontalTabButton", "IconLabel", "IconNotification", "ImageGrabber", "ListView", "Menu",
        "MultipleClickButton", "NavigationBar", "NavigationButton", "NavigationRail", "NumericSetter",
        "OverlayedButton", "OverlayedMenu", "ProgressBar", "RangeSlider", "SafeButton", "ScrollBar",
        "ScrollView", "SearchBox", "Segment", "Segments", "Separator", "Slider", "SpinBox", "Splitter",
        "Switch", "TabBar", "TabButton", "Text", "TextArea", "TextEdit", "TextField", "ToolBar",
        "ToolButton", "ToolTip", "ValidationButton", "VerticalSeparator"]

    TestCase {
        name: "Load"
        when: windowShown

        function test_resources_match_registrations() {
            compare(helper.resourceDocuments(), registered)
            compare(registered.length, 63)
        }

        function test_every_document_loads_data() {
            return registered.map(function(name) { return { tag: name, name: name } })
        }
        function test_every_document_loads(data) {
            var warnings = helper.warningCount()
            var object = Qt.createQmlObject("import Control 1.0\n" + data.name + " {}", root, data.name)
            verify(object !== null, data.name)
            wait(0)
            compare(helper.warningCount(), warnings, "warnings while loading " + data.name)
            object.destroy()
        }

        function test_native_types() {
            var object = Qt.createQmlObject("import QtQuick\nimport Control 1.0\nItem {\n"
                + " property var c: Camembert {}\n property var p: PathsModel {}\n"
                + " property var g: ImageGrabberModel {}\n property var h: HelpBackground {}\n"
                + " property var k: Clipboard {}\n}", root, "natives")
            verify(object.c !== null && object.g !== null && object.h !== null && object.k !== null)
            verify(object.p.home.length > 0)
            verify(EventsManager !== null)
            verify(GenericProxyModelFactory !== null)
            object.destroy()
        }

        function test_proxy_is_not_creatable() {
            var failed = false
            try {
                Qt.createQmlObject("import Control 1.0\nGenericProxyModel {}", root, "proxy")
            } catch (e) {
                failed = String(e).indexOf("Use korv::GenericProxyModelFactory to create this type") >= 0
            }
            verify(failed)
        }

        function test_resources_data() {
            return ["settings-handle", "drag_indicator", "right-arrow", "import-file", "navigation-next",
                    "two-arrow-left", "zoom", "copy", "more", "close", "button_icon_reset_defaults", "idea",
                    "help", "left-arrow"].map(function(n) { return { tag: n, path: ":/icons/" + n + ".png" } })
                .concat([{ tag: "shader", path: ":/shader/Colorize.frag.qsb" },
                         { tag: "frostBlur", path: ":/shader/FrostBlur.frag.qsb" },
                         { tag: "frostedPart", path: ":/shader/FrostedPart.frag.qsb" },
                         { tag: "PathCleaner", path: ":/control/qml/PathCleaner.js" }])
        }
        function test_resources(data) {
            verify(helper.resourceExists(data.path), data.path)
        }
    }
}
