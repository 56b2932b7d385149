import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// The application's button: primary (filled) or secondary, optionally
// checkable or flat, with an icon and a tooltip.
Item {
    id: root
    property string identifier
    property alias text: content.text
    property alias source: content.source
    property bool primary: true
    property bool flat: false
    property alias checkable: button.checkable
    property alias checked: button.checked
    property alias autoExclusive: button.autoExclusive
    property alias pressed: button.pressed
    property int borderWidth: 1
    property real radius: 4
    property alias collapsed: content.collapsed
    property alias focusPolicy: button.focusPolicy
    property alias font: content.font
    property string tooltip
    property bool colorizeIcon: true
    property real iconHeight: 20
    property T.ButtonGroup group: null
    // Set by buttons that decide themselves when `clicked` is emitted: each
    // user click then emits `tapped` only.
    property bool manualClick: false
    readonly property bool hovered: hover.hovered
    signal clicked()
    signal tapped()

    implicitHeight: 34
    height: 34
    implicitWidth: content.implicitWidth * 1.1 + 10
    opacity: enabled ? 1 : 0.4

    function click() {
        button.forceActiveFocus()
        root.tapped()
        if (!root.manualClick)
            root.clicked()
        if (root.identifier !== "")
            C.EventsManager.logEvent(root.identifier, "")
    }

    readonly property color textColor: primary
        ? (checkable ? (checked ? palette.buttonText : palette.windowText) : palette.buttonText)
        : (checkable ? (checked ? palette.window : palette.windowText)
                     : (flat ? (hovered && enabled ? palette.base : palette.windowText) : palette.window))

    HoverHandler { id: hover }

    T.Button {
        id: button
        anchors.fill: parent
        hoverEnabled: true
        T.ButtonGroup.group: root.group
        Keys.onReturnPressed: root.click()
        Keys.onEnterPressed: root.click()
        onClicked: root.click()
        onDoubleClicked: root.click()
        contentItem: Item {}
        background: Rectangle {
            radius: root.radius
            border.width: root.borderWidth
            border.color: button.pressed ? palette.highlight : (root.primary ? palette.button : palette.windowText)
            color: root.primary
                ? (button.pressed ? palette.mid : root.hovered ? palette.highlight
                   : root.checkable ? (root.checked ? palette.button : "transparent")
                   : root.flat ? "transparent" : palette.button)
                : (button.pressed ? palette.mid
                   : root.hovered ? Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b,
                                            root.checkable && !root.checked ? 0.1 : 0.9)
                   : root.checkable ? (root.checked ? palette.windowText : "transparent")
                   : root.flat ? "transparent" : palette.windowText)
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: Qt.PointingHandCursor
        }
    }
    IconLabel {
        id: content
        anchors.centerIn: parent
        height: Math.min(root.iconHeight, root.height)
        color: root.textColor
        colorize: root.colorizeIcon
        opacity: root.enabled ? 1 : 0.4
    }
    ToolTip { target: root; text: root.tooltip }
}
