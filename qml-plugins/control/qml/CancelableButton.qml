import QtQuick

// A button that acts `cancelTime` after a click unless clicked again.
Button {
    id: root
    property string defaultText
    property string cancelText: qsTr("Cancel")
    property int cancelTime: 3000
    property bool armed: false
    manualClick: true
    text: armed ? cancelText : defaultText
    onTapped: toggle()

    function toggle() {
        armed = !armed
        console.log("CLICKED " + (armed ? "armed" : "idle"))
    }
    onArmedChanged: timer.restart()

    Timer {
        id: timer
        interval: root.cancelTime
        onTriggered: if (root.armed) { root.armed = false; root.clicked() }
    }
    Rectangle {
        color: palette.windowText
        opacity: 0.3
        height: parent.height
        width: 0
        NumberAnimation on width {
            running: root.armed
            from: 0; to: root.width; duration: root.cancelTime
        }
        visible: root.armed
    }
}
