import QtQuick
import Lumeris 1.0

// The drone camera's position and heading: X, Y, Z, distance and heading,
// each with its unit.
Grid {
    id: root
    property RobotModel robot: null
    readonly property var values: robot ? [
        ["X:", robot.cameraPositionX], ["Y:", robot.cameraPositionY], ["Z:", robot.cameraPositionZ],
        ["D:", robot.cameraPositionNorm], ["H:", robot.cameraHeadingDeg]] : []

    columns: 2
    columnSpacing: 6
    rowSpacing: 2
    padding: 6

    Repeater {
        model: root.values.length * 2
        delegate: Text {
            required property int index
            readonly property var entry: root.values[Math.floor(index / 2)]
            objectName: index % 2 === 0 ? "label" : "value"
            width: index % 2 === 0 ? implicitWidth : Math.max(50, implicitWidth)
            text: index % 2 === 0 ? entry[0] : entry[1].text + " " + entry[1].unit
            color: palette.windowText
            font.bold: index % 2 === 0
        }
    }
}
