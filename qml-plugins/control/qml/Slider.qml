import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A slider with a round handle; logs its value on release.
T.Slider {
    id: root
    property string identifier
    property real handleSize: 20
    property real barWidth: 4
    property bool useSystemFocusVisuals: true
    padding: 6
    hoverEnabled: true
    implicitWidth: horizontal ? 200 : handleSize + leftPadding + rightPadding
    implicitHeight: horizontal ? handleSize + topPadding + bottomPadding : 200
    onPressedChanged: if (!pressed && identifier !== "") C.EventsManager.logEvent(identifier, String(value))

    handle: Rectangle {
        x: root.leftPadding + (root.horizontal ? root.visualPosition * (root.availableWidth - width) : (root.availableWidth - width) / 2)
        y: root.topPadding + (root.horizontal ? (root.availableHeight - height) / 2 : root.visualPosition * (root.availableHeight - height))
        width: root.handleSize
        height: root.handleSize
        radius: width / 2
        color: !root.enabled ? "grey" : root.hovered ? palette.highlight : palette.button
    }
    background: Item {
        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        height: root.availableHeight
        Rectangle {
            x: root.horizontal ? 0 : (parent.width - width) / 2
            y: root.horizontal ? (parent.height - height) / 2 : 0
            width: root.horizontal ? parent.width : root.barWidth
            height: root.horizontal ? root.barWidth : parent.height
            color: palette.mid
        }
        Rectangle {
            x: root.horizontal ? 0 : (parent.width - width) / 2
            y: root.horizontal ? (parent.height - height) / 2 : root.visualPosition * parent.height
            width: root.horizontal ? root.position * parent.width : root.barWidth
            height: root.horizontal ? root.barWidth : (1 - root.position) * parent.height
            color: root.enabled ? palette.button : "grey"
        }
    }
}
