import QtQuick
import Control 1.0 as C

// A titled switch.
PanelRow {
    id: root
    property alias checked: control.checked
    property alias identifier: control.identifier
    C.Switch { id: control }
}
