import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C
import "Contrast.js" as Contrast

// A check box drawn as squares: the frame in the palette's text colour, the
// tick and the label in `color`. A tick in another colour (a map object's
// own) lies on a backdrop filling the box, in whichever of the window and
// text colours stands out more from it, so that any colour shows ticked on
// either palette: a white tick on a dark box, a navy one on a light box.
// Logs every change of its state.
T.CheckBox {
    id: root
    property string identifier
    // The palette the window's items inherit (the label's): with a Quick
    // Controls style loaded, the box's own palette is the style's default.
    readonly property var colors: label.palette
    property color color: colors.windowText
    readonly property bool ownTickColor: !Qt.colorEqual(root.color, colors.windowText)
    readonly property color tickColor: root.pressed ? root.colors.highlight : root.color
    readonly property color backdrop: root.ownTickColor && root.checkState !== Qt.Unchecked
                                      ? Contrast.legibleOn(tickColor, colors.window, colors.windowText) : "transparent"
    property string tooltip
    implicitHeight: 30
    // Without a text, as wide as the box it draws (the label, when there is
    // one, already starts after the box).
    implicitWidth: (text !== "" ? spacing + label.implicitWidth : indicator.width) + leftPadding + rightPadding
    padding: 6
    spacing: 6
    hoverEnabled: true
    opacity: enabled ? 1 : 0.3
    onCheckedChanged: if (identifier !== "") C.EventsManager.logEvent(identifier, checked ? "true" : "false")

    indicator: Rectangle {
        readonly property real s: root.height - 4
        x: root.leftPadding
        y: (root.height - height) / 2
        width: s; height: s
        radius: 3
        color: root.backdrop
        border.width: root.visualFocus ? 3 : root.hovered ? 2 : 1
        border.color: root.pressed || root.visualFocus ? root.colors.highlight : root.colors.windowText
        Rectangle {
            anchors.centerIn: parent
            visible: root.checkState === Qt.Checked
            width: parent.s - 12 * parent.s / 26; height: width
            radius: 2 * parent.s / 26
            color: root.tickColor
        }
        Rectangle {
            anchors.centerIn: parent
            visible: root.checkState === Qt.PartiallyChecked
            width: parent.s - 12 * parent.s / 26
            height: parent.s - 18 * parent.s / 26
            color: root.tickColor
        }
    }
    contentItem: Text {
        id: label
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        font: root.font
        color: root.color
        verticalAlignment: Text.AlignVCenter
    }
    ToolTip { target: root; text: root.tooltip }
}
