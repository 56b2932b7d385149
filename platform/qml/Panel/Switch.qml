import QtQuick
import Control 1.0 as C

// A titled switch; the default content (an explanation, say) goes under the
// title, as wide as the row.
Item {
    id: root
    property alias title: row.title
    property alias checked: control.checked
    property alias identifier: control.identifier
    default property alias content: body.data
    implicitWidth: row.implicitWidth
    implicitHeight: column.implicitHeight
    width: parent ? parent.width : implicitWidth

    Column {
        id: column
        width: parent.width
        PanelRow {
            id: row
            width: parent.width
            C.Switch { id: control }
        }
        Column {
            id: body
            x: 5
            width: parent.width - 10
        }
    }
}
