import QtQuick
import Control 1.0 as C

// A titled numeric setter.
PanelRow {
    id: root
    property alias value: setter.value
    property alias minimumValue: setter.minimumValue
    property alias maximumValue: setter.maximumValue
    property alias resetValue: setter.resetValue
    property alias stepSize: setter.stepSize
    property alias decimals: setter.decimals
    property alias suffix: setter.suffix
    property alias iconSource: setter.iconSource
    signal editingFinished()
    C.NumericSetter { id: setter; onEditingFinished: root.editingFinished() }
}
