import QtQuick

// The mouse and keyboard commands of the 3D view, filled on completion.
ListModel {
    id: root
    property string left: "qrc:/viewer/icons/left.png"
    property string middle: "qrc:/viewer/icons/middle.png"
    property string right: "qrc:/viewer/icons/right.png"
    property string wheel: "qrc:/viewer/icons/wheel.png"
    property string ctrl: "qrc:/viewer/icons/ctrl.png"
    property string shift: "qrc:/viewer/icons/shift.png"

    function key(letter) {
        return "qrc:/viewer/icons/" + letter + ".png"
    }
    // One alternative of controls pressed together.
    function together() {
        var controls = []
        for (var i = 0; i < arguments.length; ++i)
            controls.push({ "sources": arguments[i] })
        return { "control": controls }
    }
    function add(alternatives, description) {
        append({ "interaction": alternatives, "description": description })
    }

    Component.onCompleted: {
        add([together(left)], qsTr("Translate the camera perpendicularly to the view"))
        add([together(middle), together(right, ctrl)], qsTr("Rotate around the focal point"))
        add([together(right)], qsTr("Rotate around the current camera position"))
        add([together(wheel), together(left, ctrl)], qsTr("Move Forward / Move Backward"))
        add([together(key("W"))], qsTr("Move Forward"))
        add([together(key("S"))], qsTr("Move Backward"))
        add([together(key("A"))], qsTr("Move Left"))
        add([together(key("D"))], qsTr("Move Right"))
        add([together(shift)], qsTr("Hold to move faster"))
        add([together(key("T"))], qsTr("Set Top View"))
        add([together(key("F"))], qsTr("Set Front View"))
        add([together(key("R"))], qsTr("Set Side View"))
        add([together(key("O"))], qsTr("Set Orthographic camera"))
        add([together(key("P"))], qsTr("Set Perspective camera"))
        add([together(key("Q"))], qsTr("Camera around drone"))
        add([together(key("E"))], qsTr("Drone camera view"))
    }
}
