import QtQuick
import QtTest

Item {
    width: 240
    height: 80

    Text {
        id: label
        text: labelLength.text + " " + labelLength.unit
    }
    Text {
        id: number
        y: 30
        text: labelLength.valid ? labelLength.value.toFixed(3) : "invalid"
    }

    SignalSpy {
        id: unitSpy
        target: labelLength
        signalName: "unitChanged"
    }

    TestCase {
        name: "LengthLabel"
        when: windowShown

        function cleanup() {
            unitSystem.setImperial(false)
        }

        function test_bindingsFollowTheUnitSystem() {
            compare(label.text, "12 mm")
            compare(number.text, "12.345")

            unitSystem.setImperial(true)
            compare(label.text, "0.49 in")
            compare(number.text, "0.486")
            waitForRendering(label)

            unitSystem.setImperial(false)
            compare(label.text, "12 mm")
        }

        function test_switchingToTheHeldSystemChangesNothing() {
            unitSpy.clear()
            unitSystem.setImperial(false)
            compare(unitSpy.count, 0)
            unitSystem.setImperial(true)
            compare(unitSpy.count, 1)
        }
    }
}
