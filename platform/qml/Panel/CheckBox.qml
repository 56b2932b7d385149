import QtQuick
import Control 1.0 as C

// A titled check box; its tool tip shows on hover after 500 ms.
PanelRow {
    id: root
    property alias checked: box.checked
    property alias identifier: box.identifier
    C.CheckBox { id: box; tooltip: root.tooltip }
}
