import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A press-and-hold button: holding it for a second arms it, a click while
// armed acts; it disarms itself after a second.
Item {
    id: root
    property string identifier
    property string text: qsTr("Button")
    property string confirmText: qsTr("Confirm?")
    property string triggeredText: qsTr("> %1 <").arg(text)
    property bool armed: false
    property bool triggered: false
    property alias source: label.source
    property string tooltip
    readonly property alias hovered: button.hovered
    // The press that armed the button does not also click it.
    property bool armingPress: false
    signal clicked()

    implicitHeight: 34
    height: 34
    implicitWidth: Math.max(metrics1.width, metrics2.width, metrics3.width) + 10 + (label.source != "" ? 30 : 0)
    opacity: enabled ? 1 : 0.3

    TextMetrics { id: metrics1; text: root.text }
    TextMetrics { id: metrics2; text: root.confirmText }
    TextMetrics { id: metrics3; text: root.triggeredText }

    Timer {
        id: resetTimer
        interval: 1000
        onTriggered: { root.armed = false; root.triggered = false }
    }

    T.Button {
        id: button
        anchors.fill: parent
        hoverEnabled: true
        onPressed: root.armingPress = false
        onClicked: {
            if (!root.armed || root.armingPress)
                return
            root.clicked()
            if (root.identifier !== "")
                C.EventsManager.logEvent(root.identifier, "")
            root.triggered = true
            root.armed = false
            resetTimer.restart()
        }
        background: Rectangle {
            radius: 4
            color: root.triggered ? palette.buttonText : button.hovered ? palette.highlight : palette.button
            border.width: button.visualFocus ? 2 : 1
            border.color: button.pressed || button.visualFocus ? palette.highlight : palette.button
        }
        contentItem: Item {}
    }
    Rectangle {
        id: holdBar
        color: palette.windowText
        opacity: 0.3
        height: parent.height
        width: 0
        visible: button.pressed && !root.armed
        NumberAnimation on width {
            id: hold
            running: button.pressed && !root.armed
            from: 0; to: root.width; duration: 1000
            onFinished: {
                if (button.pressed) {
                    root.armingPress = true
                    root.armed = true
                    resetTimer.restart()
                }
            }
        }
    }
    Rectangle {
        color: palette.windowText
        opacity: 0.3
        height: parent.height
        visible: root.armed
        NumberAnimation on width {
            running: root.armed
            from: 0; to: root.width; duration: 1000
        }
    }
    IconLabel {
        id: label
        anchors.centerIn: parent
        height: 20
        text: root.triggered ? root.triggeredText : root.armed ? root.confirmText : root.text
        color: root.triggered ? palette.button : palette.buttonText
    }
    ToolTip { target: root; text: root.tooltip }
}
