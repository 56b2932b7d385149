import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Control 1.0 as C
import "qrc:/control/qml/Contrast.js" as Contrast
import QtQml.XmlListModel
import Lumeris 1.0

// The About window: the version, our agreement and one expandable row per
// library heading of the licence list.
Item {
    id: root
    width: 950
    height: 600
    // What the program publishes to every view.
    property string applicationversion: "2.7.1"

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    TestCase {
        id: testCase
        name: "AboutWindow"
        when: windowShown

        function child(item, name) {
            return Items.child(item, name)
        }
        // The headings of the licence document, read apart from the window.
        function headings() {
            var request = new XMLHttpRequest()
            request.open("GET", "qrc:/licenses/license.html", false)
            request.send()
            var found = []
            var pattern = /<h2>([^<]*)<\/h2>/g
            var match
            while ((match = pattern.exec(request.responseText)) !== null)
                found.push(match[1])
            return found
        }

        function test_window() {
            var component = Qt.createComponent("qrc:/qml/AboutWindow.qml")
            compare(component.status, Component.Ready, component.errorString())
            var about = createTemporaryObject(component, root)
            compare(about.implicitWidth, 950)
            compare(about.implicitHeight, 600)
            about.width = 950
            about.height = 600
            compare(child(about, "version").text, "Version " + applicationversion)

            var list = child(about, "licences")
            var expected = headings()
            verify(expected.length >= 5)
            tryCompare(list.model, "status", XmlListModel.Ready, 10000)
            // The text before the first heading, then one row per heading.
            compare(list.count, expected.length + 1)
            tryVerify(function() { return child(about, "eula").text.indexOf("end-user licence agreement") >= 0 })
            var titles = []
            for (var r = 0; r < list.count; ++r) {
                var item = list.itemAtIndex(r)
                if (item === null) {
                    list.positionViewAtIndex(r, ListView.Beginning)
                    item = list.itemAtIndex(r)
                }
                titles.push(item.title)
            }
            compare(titles, [""].concat(expected))
            list.positionViewAtBeginning()
            verify(screenshots.save(about, "about_window") !== "")

            // A click on a heading shows its section; another hides it again.
            var first = list.itemAtIndex(1)
            var header = child(first, "licenceHeader")
            verify(header.visible)
            verify(!child(list.itemAtIndex(0), "licenceHeader").visible)
            var collapsed = first.height
            mouseClick(header)
            verify(first.expanded)
            tryVerify(function() { return first.height > collapsed + 100 })
            verify(screenshots.save(about, "about_window_expanded") !== "")
            mouseClick(header)
            verify(!first.expanded)

            var closed = 0
            about.closeClicked.connect(function() { closed += 1 })
            eventRecorder.clear()
            mouseClick(child(about, "closeButton"))
            compare(closed, 1)
            compare(eventRecorder.last().name, "close_about_window")
        }

        // A heading's fold arrow stands out 3:1 from the window, as drawn, on
        // both palettes.
        function test_arrowReadsAsDrawn_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_arrowReadsAsDrawn(data) {
            lumerisTest.setGraphicsDark(data.dark)
            var about = createTemporaryObject(Qt.createComponent("qrc:/qml/AboutWindow.qml"), root,
                                              { width: 950, height: 600 })
            var list = child(about, "licences")
            tryCompare(list.model, "status", XmlListModel.Ready, 10000)
            tryVerify(function() { return list.itemAtIndex(1) !== null })
            var arrow = child(list.itemAtIndex(1), "licenceHeader").children[0]
            waitForRendering(about)
            var ratio = Items.strongestPixel(grabImage(about), about, arrow,
                                             function(pixel) { return Contrast.ratio(pixel, about.color) })
            verify(screenshots.save(about, "about_window_" + data.tag) !== "")
            lumerisTest.setGraphicsDark(true)
            verify(ratio >= 3, "the arrow stands out " + ratio.toFixed(2) + ":1")
        }
    }
}
