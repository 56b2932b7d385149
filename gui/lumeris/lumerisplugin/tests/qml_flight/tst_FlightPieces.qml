import QtQuick
import QtTest
import Lumeris 1.0

// The small pieces of the flight screens: the time setter and the flight's
// line in the bottom bar.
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
