import QtQuick
import Control 1.0 as C

// A titled combo box with text, value and tool-tip roles.
PanelRow {
    id: root
    property alias model: box.model
    property alias textRole: box.textRole
    property alias valueRole: box.valueRole
    property alias tooltipRole: box.tooltipRole
    property alias currentIndex: box.currentIndex
    readonly property alias currentValue: box.currentValue
    readonly property alias currentText: box.currentText
    property alias identifier: box.identifier
    signal activated(int index)
    C.ComboBox { id: box; onActivated: (index) => root.activated(index) }
}
