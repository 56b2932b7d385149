import QtQuick

// The mouse commands of the radiation chart, filled on completion.
ListModel {
    id: root
    property string left: "qrc:/viewer/icons/left.png"
    property string middle: "qrc:/viewer/icons/middle.png"
    property string right: "qrc:/viewer/icons/right.png"
    property string wheel: "qrc:/viewer/icons/wheel.png"
    property string ctrl: "qrc:/viewer/icons/ctrl.png"
    property string shift: "qrc:/viewer/icons/shift.png"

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
        add([together(left)], qsTr("Set time / Pan canvas"))
        add([together(middle)], qsTr("Zoom in / Position chart"))
        add([together(right)], qsTr("Zoom out / Cumulative measure"))
        add([together(wheel)], qsTr("Zoom in / Zoom out"))
        add([together(right, ctrl)], qsTr("Reset chart"))
    }
}
