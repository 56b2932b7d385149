import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Lumeris 1.0
// Loads the Settings module, whose page host the test pushes by URL.
import Settings 1.0

// The two settings pages inside the Settings module's page host, fed with
// the groups of the settings register, over the world's real core settings
// and a real graphics group.
Item {
    id: root
    width: 1000
    height: 800

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    TestCase {
        id: testCase
        name: "SettingsPages"
        when: windowShown

        function child(item, name) {
            return Items.child(item, name)
        }

        Component {
            id: analyticsSwitch
            AnalyticsOptOutSwitch { width: 500 }
        }

        function initTestCase() {
            lumerisTest.registerSettingsGroups()
        }

        // The page host as the navigation bar shows it: pushed on top, without
        // groups of its own.
        function makeHost() {
            var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
            compare(component.status, Component.Ready, component.errorString())
            var host = createTemporaryObject(component, root, { width: root.width, height: root.height })
            host.clearTopPages()
            host.pushPageOnTop(Qt.createComponent("qrc:/settings/qml/view/settings-columnview.qml"))
            tryVerify(function() { return child(host, "importFolder") !== null && child(host, "palette") !== null })
            tryVerify(function() { return !host.topPages.busy })
            return host
        }

        // The folder is one line: Enter ends the edit and stores the path
        // typed, never a line feed; a line break pasted around it is dropped,
        // one inside is no path and the field shows the stored folder again.
        function test_importFolderIsOneLineWrittenWhenItsEditEnds() {
            lumerisTest.setCoreSetting("importfolder", "/data")
            var host = makeHost()
            var field = child(host, "importFolder")
            compare(field.text, "/data")
            mouseClick(field)
            field.cursorPosition = field.text.length
            var typed = "/lib2"
            for (var i = 0; i < typed.length; ++i)
                keyClick(typed[i])
            keyClick(Qt.Key_Return)
            compare(lumerisTest.coreSetting("importfolder"), "/data/lib2")
            compare(field.text, "/data/lib2")
            verify(!field.activeFocus, "Enter ends the edit")

            mouseClick(field)
            field.insert(field.text.length, "\n")
            keyClick(Qt.Key_Return)
            compare(lumerisTest.coreSetting("importfolder"), "/data/lib2")
            mouseClick(field)
            field.insert(5, "\n")
            keyClick(Qt.Key_Return)
            compare(lumerisTest.coreSetting("importfolder"), "/data/lib2")
            compare(field.text, "/data/lib2")

            // A folder chosen in the dialog is written as a local path.
            eventRecorder.clear()
            var browse = child(host, "browse")
            mouseClick(browse)
            compare(eventRecorder.last().name, "settings_browse_destination")
            browse.accepted("file:///srv/import here")
            compare(lumerisTest.coreSetting("importfolder"), "/srv/import here")
            compare(field.text, "/srv/import here")
        }

        // Under the field the page says why flights cannot be imported into
        // the folder, and nothing while they can.
        function test_aFolderThatCannotBeMadeIsTold() {
            var file = lumerisTest.flightFile(lumerisTest.writeFlights(1)[0])
            lumerisTest.setCoreSetting("importfolder", lumerisTest.rootFolder + "/imports")
            var host = makeHost()
            var problem = child(host, "importFolderProblem")
            verify(!problem.visible)
            var field = child(host, "importFolder")
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            field.insert(0, file + "/imports")
            keyClick(Qt.Key_Return)
            compare(lumerisTest.coreSetting("importfolder"), file + "/imports")
            verify(problem.visible)
            compare(problem.text, "This folder cannot be made: " + file + " is not a folder.")
            waitForRendering(host)
            verify(screenshots.save(host, "settings_pages") !== "")
        }

        function test_unitSystem_data() {
            return [{ tag: "metric at start", start: MeasurementSystemType.Metric, click: "imperial" },
                    { tag: "imperial at start", start: MeasurementSystemType.Imperial, click: "metric" }]
        }
        function test_unitSystem(data) {
            lumerisTest.setCoreSetting("measurementsystem", data.start)
            var host = makeHost()
            var starting = data.start === MeasurementSystemType.Metric ? "metric" : "imperial"
            verify(child(host, starting).checked)
            verify(!child(host, data.click).checked)
            // The segments take their common width once laid out.
            tryVerify(function() { return child(host, "imperial").x >= child(host, "metric").width })
            mouseClick(child(host, data.click))
            compare(lumerisTest.coreSetting("measurementsystem"), child(host, data.click).value)
            verify(child(host, data.click).checked)
        }

        // The user's choice is written; a change of the setting elsewhere moves
        // the selection without writing back.
        function test_radiationUnit() {
            lumerisTest.setCoreSetting("radiationUnit", 1)
            var host = makeHost()
            var combo = child(host, "radiationUnit")
            compare(combo.currentIndex, 1)
            compare(combo.displayText, "rem")
            eventRecorder.clear()
            combo.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(combo.currentIndex, 0)
            compare(lumerisTest.coreSetting("radiationUnit"), 0)
            compare(eventRecorder.last().name, "radiation_unit_combo")

            eventRecorder.clear()
            lumerisTest.setCoreSetting("radiationUnit", 1)
            compare(combo.currentIndex, 1)
            compare(lumerisTest.coreSetting("radiationUnit"), 1)
            lumerisTest.setCoreSetting("radiationUnit", 0)
            compare(combo.currentIndex, 0)
        }

        function test_palette() {
            var host = makeHost()
            var button = child(host, "palette")
            lumerisTest.setGraphicsDark(true)
            compare(button.title, "Palette: Dark")
            compare(button.text, "Switch to Light")
            verify(button.checked)
            eventRecorder.clear()
            // The button sits at the right end of its row.
            mouseClick(button, button.width - 20, button.height / 2)
            compare(eventRecorder.last().name, "switch_palette")
            verify(!lumerisTest.graphicsDark())
            compare(button.title, "Palette: Light")
            compare(button.text, "Switch to Dark")
            verify(!button.checked)
            verify(screenshots.save(host, "settings_pages_light") !== "")
            mouseClick(button, button.width - 20, button.height / 2)
            verify(lumerisTest.graphicsDark())
            verify(button.checked)
        }

        // The consent switch, which no page shows, reports its changes.
        function test_analyticsSwitch() {
            var consent = createTemporaryObject(analyticsSwitch, root, { y: 300 })
            verify(!consent.checked)
            eventRecorder.clear()
            mouseClick(consent, consent.width - 25, 17)
            verify(consent.checked)
            compare(eventRecorder.last().name, "analytics_optin_switch")
            verify(screenshots.save(root, "settings_analytics_switch") !== "")
        }
    }
}
