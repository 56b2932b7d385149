import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A 46 x 20 pill switch; logs every change of its state.
T.Switch {
    id: root
    property string identifier
    implicitWidth: 46
    implicitHeight: 20
    hoverEnabled: true
    opacity: enabled ? 1 : 0.3
    onCheckedChanged: if (identifier !== "") C.EventsManager.logEvent(identifier, "")
    indicator: Rectangle {
        width: 46
        height: 20
        radius: 10
        color: root.checked ? (root.hovered ? palette.highlight : palette.button) : "transparent"
        border.width: root.visualFocus ? 2 : 1
        border.color: root.hovered || root.visualFocus ? palette.highlight : palette.windowText
        Rectangle {
            x: 3 + root.visualPosition * (parent.width - width - 6)
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: root.checked ? palette.buttonText : palette.windowText
        }
    }
    contentItem: Item {}
}
