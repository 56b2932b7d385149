import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A range slider with value tags on its handles and limit labels at its
// ends; logs the release of either handle.
T.RangeSlider {
    id: root
    property string identifier
    property bool hasLimitValues: true
    property bool hasHandlerValues: true
    property string customHandlerValueFirst
    property string customHandlerValueSecond
    property string customLimitValueFirst
    property string customLimitValueSecond
    property string annotationText
    property string annotationTipText
    // The button colour of the palette the window's items inherit (the
    // slider's own is the style's default whenever a Quick Controls style is
    // loaded).
    property color handleColor: track.palette.button
    property real handleTagExpectedWidth: 50
    property real handleSize: 20
    property real barWidth: 4
    implicitWidth: 200
    implicitHeight: handleSize + 40
    leftPadding: handleTagExpectedWidth / 2
    rightPadding: handleTagExpectedWidth / 2
    topPadding: 20
    bottomPadding: 20

    first.onPressedChanged: if (!first.pressed && identifier !== "") C.EventsManager.logEvent(identifier, "")
    second.onPressedChanged: if (!second.pressed && identifier !== "") C.EventsManager.logEvent(identifier, "")

    component Handle: Rectangle {
        id: handle
        property string tag
        width: root.handleSize
        height: root.handleSize
        radius: width / 2
        color: root.handleColor
        y: root.topPadding + (root.availableHeight - height) / 2
        Text {
            visible: root.hasHandlerValues
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            text: handle.tag
            color: palette.windowText
        }
    }
    first.handle: Handle {
        x: root.leftPadding + root.first.visualPosition * (root.availableWidth - width)
        tag: root.customHandlerValueFirst !== "" ? root.customHandlerValueFirst : Math.round(root.first.value)
    }
    second.handle: Handle {
        x: root.leftPadding + root.second.visualPosition * (root.availableWidth - width)
        tag: root.customHandlerValueSecond !== "" ? root.customHandlerValueSecond : Math.round(root.second.value)
    }
    background: Item {
        id: track
        Rectangle {
            x: root.leftPadding
            y: root.topPadding + (root.availableHeight - height) / 2
            width: root.availableWidth
            height: root.barWidth
            color: palette.mid
            Rectangle {
                x: root.first.visualPosition * parent.width
                width: (root.second.visualPosition - root.first.visualPosition) * parent.width
                height: parent.height
                color: palette.button
            }
        }
        Text {
            visible: root.hasLimitValues
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            text: root.customLimitValueFirst !== "" ? root.customLimitValueFirst : Math.round(root.from)
            color: palette.text
        }
        Text {
            visible: root.hasLimitValues
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: root.customLimitValueSecond !== "" ? root.customLimitValueSecond : Math.round(root.to)
            color: palette.text
        }
        Text {
            visible: root.annotationText !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            text: root.annotationText
            color: palette.text
            ToolTip { text: root.annotationTipText }
            readonly property bool hovered: annotationHover.hovered
            HoverHandler { id: annotationHover }
        }
    }
}
