import QtQuick
import Control 1.0 as C

// A titled combo box over `model`, showing `textRole`, giving `valueRole` as
// `currentValue` and each entry's `tooltipRole` as its tool tip.
Item {
    id: root
    property alias title: row.title
    property alias model: box.model
    property alias textRole: box.textRole
    property alias valueRole: box.valueRole
    property alias tooltipRole: box.tooltipRole
    property alias currentIndex: box.currentIndex
    readonly property alias currentValue: box.currentValue
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: parent ? parent.width : implicitWidth

    PanelRow {
        id: row
        anchors.fill: parent
        C.ComboBox { id: box; width: 160 }
    }
}
