import QtQuick

// A button that acts on a second click within `validationTime`.
Button {
    id: root
    property string defaultText
    property string validationText
    property int validationTime: 1000
    property bool armed: false
    manualClick: true
    text: armed ? validationText : defaultText
    onTapped: {
        if (armed) {
            armed = false
            root.clicked()
        } else {
            armed = true
        }
    }
    onArmedChanged: timer.restart()

    Timer {
        id: timer
        interval: root.validationTime
        onTriggered: root.armed = false
    }
    Rectangle {
        color: palette.windowText
        opacity: 0.3
        height: parent.height
        visible: root.armed
        NumberAnimation on width {
            running: root.armed
            from: 0; to: root.width; duration: root.validationTime
        }
    }
}
