import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// The application's button: primary (filled) or secondary, optionally
// checkable or flat, with an icon and a tooltip. A focus scope: the keyboard
// given to it (KeyNavigation, forceActiveFocus) goes to the button inside,
// which shows it and answers Return, Enter and Space.
FocusScope {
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

    function click() {
        button.forceActiveFocus()
        root.tapped()
        if (!root.manualClick)
            root.clicked()
        if (root.identifier !== "")
            C.EventsManager.logEvent(root.identifier, "")
    }

    // The colours of the enabled button, also while disabled: then only the
    // content is dimmed, once; the palette's disabled text colours would
    // fade into a button's fill.
    readonly property var colors: palette.active
    // A flat button has no background of its own: its content takes the
    // window-text colour of what lies behind it, and hovering tints that
    // background instead of filling it, so the content stays readable. A
    // primary button's content hovered over the highlight is button text.
    readonly property bool plainFlat: flat && !checkable
    readonly property color textColor: plainFlat ? root.colors.windowText
        : primary ? (hovered && enabled || !checkable || checked ? root.colors.buttonText : root.colors.windowText)
        : (checkable ? (checked ? root.colors.window : root.colors.windowText) : root.colors.window)

    HoverHandler { id: hover }

    T.Button {
        id: button
        anchors.fill: parent
        focus: true
        hoverEnabled: true
        T.ButtonGroup.group: root.group
        // What a screen sets on the button (KeyNavigation, Keys) sees its
        // keys first: a Tab the screen leads elsewhere is not taken by the
        // window's focus chain here.
        Keys.forwardTo: [root]
        Keys.onReturnPressed: root.click()
        Keys.onEnterPressed: root.click()
        onClicked: root.click()
        onDoubleClicked: root.click()
        contentItem: Item {}
        // Disabled, only the content is dimmed, once (see the content).
        background: Rectangle {
            radius: root.radius
            // Reached with the keyboard, a 2 wide highlight frame shows it.
            border.width: button.visualFocus ? 2 : root.borderWidth
            border.color: button.pressed || button.visualFocus ? root.colors.highlight
                                                               : (root.primary ? root.colors.button : root.colors.windowText)
            color: button.pressed ? root.colors.mid
                 : root.plainFlat ? (root.hovered ? Qt.rgba(root.colors.windowText.r, root.colors.windowText.g,
                                                            root.colors.windowText.b, 0.1) : "transparent")
                 : root.primary
                   ? (root.hovered ? root.colors.highlight
                      : root.checkable ? (root.checked ? root.colors.button : "transparent")
                      : root.colors.button)
                   : (root.hovered ? Qt.rgba(root.colors.windowText.r, root.colors.windowText.g, root.colors.windowText.b,
                                             root.checkable && !root.checked ? 0.1 : 0.9)
                      : root.checkable ? (root.checked ? root.colors.windowText : "transparent")
                      : root.colors.windowText)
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
        // Disabled, dimmed once over the undimmed background: 0.6 still reads
        // at 3:1 or better on every kind of button in both palettes.
        opacity: root.enabled ? 1 : 0.6
    }
    // Made while hovered only: a tool tip is a pop-up of its own, and views
    // of many rows hold many buttons.
    Loader {
        active: root.hovered && root.tooltip !== ""
        sourceComponent: Item {
            ToolTip { target: root; text: root.tooltip }
        }
    }
}
