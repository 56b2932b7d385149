import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C
import "Contrast.js" as Contrast

// A bold upper-case tab with an optional icon, its text cut short within
// the tab's content; logs each click.
T.TabButton {
    id: root
    property string identifier
    property alias source: label.source
    property bool collapsed: false
    property string tooltip
    property bool centered: false
    property real textWidth: -1
    // The colours come from the palette the items of the window inherit
    // (the label's). The button's own palette takes the Quick Controls
    // style's colour for each colour its window does not mark as set: the
    // program's windows are told of the palette chosen as they are shown,
    // but a window shown before a palette was chosen is not.
    readonly property var colors: label.palette
    property color checkedColor: colors.button
    // The text colour: the window text, except on the checked background,
    // where it is whichever of the window and button text colours stands out
    // more from that background (a dark palette's button colour is light).
    readonly property color textColor: checked ? legibleOn(checkedColor, colors.windowText, colors.buttonText)
                                               : colors.windowText
    function contrast(a, b) { return Contrast.ratio(a, b) }
    function legibleOn(background, first, second) { return Contrast.legibleOn(background, first, second) }
    implicitHeight: 30
    implicitWidth: label.implicitWidth + 10
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    onClicked: if (identifier !== "") C.EventsManager.logEvent(identifier, "")
    contentItem: Item {
        IconLabel {
            id: label
            x: root.centered ? (parent.width - width) / 2 : 5
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            collapsed: root.collapsed
            textWidth: root.textWidth
            // Within the tab's content, so that a long text ends before
            // whatever the tab's padding keeps room for (its own buttons).
            maximumWidth: Math.max(0, parent.width - (root.centered ? 0 : 5))
            font.pointSize: 12
            font.bold: true
            font.capitalization: Font.AllUppercase
            color: root.textColor
        }
    }
    background: Rectangle {
        color: root.checked ? root.checkedColor
             : root.hovered ? Qt.rgba(root.colors.windowText.r, root.colors.windowText.g, root.colors.windowText.b, 0.1)
             : "transparent"
    }
    // Made while hovered only: a tool tip is a pop-up of its own.
    Loader {
        active: root.hovered && root.tooltip !== ""
        sourceComponent: Item {
            ToolTip { target: root; text: root.tooltip }
        }
    }
}
