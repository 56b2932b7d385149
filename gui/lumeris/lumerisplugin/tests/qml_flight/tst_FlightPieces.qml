import QtQuick
import QtTest
import Lumeris 1.0

// The small pieces of the flight screens: the time setter, the flight's
// line in the bottom bar and the save dialogs' file names.
Item {
    id: root
    width: 800
    height: 200

    Component {
        id: setterComponent
        TimeSetter { title: "Start"; tooltip: "When the range starts" }
    }
    Component {
        id: infoComponent
        InfoBar {}
    }

    TestCase {
        name: "FlightPieces"
        when: windowShown

        function cleanup() {
            flightScreens.clear()
            eventRecorder.clear()
        }

        function test_time_setter_shows_minutes_seconds_and_milliseconds_data() {
            return [
                { tag: "61.5 s", value: 61.5, text: "01:01.500" },
                { tag: "zero", value: 0, text: "00:00.000" },
                { tag: "hours are not shown", value: 3661.5, text: "01:01.500" },
                { tag: "rounded to the millisecond", value: 59.9996, text: "01:00.000" },
                { tag: "a millisecond", value: 0.001, text: "00:00.001" },
            ]
        }
        function test_time_setter_shows_minutes_seconds_and_milliseconds(data) {
            var setter = createTemporaryObject(setterComponent, root, { value: data.value })
            compare(findChild(setter, "time").text, data.text)
        }

        function test_time_setter_buttons() {
            var setter = createTemporaryObject(setterComponent, root, { value: 61.5 })
            var resets = signalSpy.createObject(setter, { target: setter, signalName: "reset" })
            var uses = signalSpy.createObject(setter, { target: setter, signalName: "useCurrent" })
            waitForRendering(setter)
            var reset = findChild(setter, "resetTime")
            compare(reset.source, "qrc:/icons/button_icon_reset_defaults.png")
            compare(reset.tooltip, "Set the time to default position")
            mouseClick(reset)
            compare(resets.count, 1)
            compare(eventRecorder.last().name, "time_setter_reset_default")
            var current = findChild(setter, "useCurrentTime")
            compare(current.text, "Use current time")
            compare(current.tooltip, "Set the time to current cursor position")
            mouseClick(current)
            compare(uses.count, 1)
            compare(eventRecorder.last().name, "time_setter_use_current")
            screenshots.save(setter, "time_setter")
        }

        // The report's file takes the suffix of the filter chosen, also when
        // the dialog opened with another (its own suffix is read when it
        // opens) and when the folder's name holds a dot; a name with one of
        // the chosen filter's suffixes keeps it.
        function test_report_file_suffix_follows_the_chosen_filter_data() {
            return [
                { tag: "Word, no suffix", filter: 0, file: "/tmp/r/report", path: "/tmp/r/report.docx" },
                { tag: "PDF, no suffix", filter: 1, file: "/tmp/r/report", path: "/tmp/r/report.pdf" },
                { tag: "PDF, dotted folder", filter: 1, file: "/tmp/r.v2/report", path: "/tmp/r.v2/report.pdf" },
                { tag: "PDF, the suffix the dialog opened with", filter: 1, file: "/tmp/r/report.docx",
                  path: "/tmp/r/report.pdf" },
                { tag: "PDF typed", filter: 1, file: "/tmp/r/report.PDF", path: "/tmp/r/report.PDF" },
                { tag: "Word, another dot", filter: 0, file: "/tmp/r/report.v2", path: "/tmp/r/report.v2.docx" },
            ]
        }
        function test_report_file_suffix_follows_the_chosen_filter(data) {
            var component = Qt.createComponent("qrc:/qml/ReportDialog.qml")
            compare(component.status, Component.Ready, component.errorString())
            var dialog = createTemporaryObject(component, root)
            var chosen = signalSpy.createObject(dialog, { target: dialog, signalName: "chosen" })
            dialog.selectedNameFilter.index = data.filter
            dialog.file = "file://" + data.file
            dialog.accept()
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], data.path)
        }

        // The dialog starts in the flight's folder whatever its name holds.
        function test_report_dialog_starts_in_a_folder_of_any_name_data() {
            return [
                { tag: "plain", dir: "/tmp/flights/north" },
                { tag: "marks of a URL", dir: "/tmp/flights/tank #1? 100% done" },
            ]
        }
        function test_report_dialog_starts_in_a_folder_of_any_name(data) {
            var component = Qt.createComponent("qrc:/qml/ReportDialog.qml")
            compare(component.status, Component.Ready, component.errorString())
            var dialog = createTemporaryObject(component, root, { flightDir: data.dir })
            // Read as the platform's dialog reads it: "#" would start a
            // fragment, "?" a query.
            compare(new URL(String(dialog.folder)).pathname, data.dir)
        }

        function test_info_bar() {
            var flight = flightScreens.makeFlight({ inspection: "Boiler 3", name: "North wall", number: 4 })
            var bar = createTemporaryObject(infoComponent, root, { flight: flight })
            waitForRendering(bar)
            compare(findChild(bar, "videoTime").text, "0:00.000 / 0:00.000")
            compare(findChild(bar, "flightNames").text, "Boiler 3  North wall  4")
            compare(findChild(bar, "droneId").text, flight.robot.robotId)
            compare(findChild(bar, "droneId").readOnly, true)
            flight.descriptor.flightName = "South wall"
            compare(findChild(bar, "flightNames").text, "Boiler 3  South wall  4")
            screenshots.save(bar, "info_bar")
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
