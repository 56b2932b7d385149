import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A titled check box; `tooltip` shows after 500 ms while the pointer is on
// the row.
Item {
    id: root
    property alias title: row.title
    property alias checked: box.checked
    property string tooltip
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: parent ? parent.width : implicitWidth

    PanelRow {
        id: row
        anchors.fill: parent
        C.CheckBox { id: box }
    }
    HoverHandler { id: hover }
    QQC.ToolTip {
        objectName: "tooltip"
        visible: hover.hovered && root.tooltip !== ""
        delay: 500
        text: root.tooltip
    }
}
