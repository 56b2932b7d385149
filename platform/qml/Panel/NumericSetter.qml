import QtQuick
import Control 1.0 as C

// A titled numeric setter: `value` between `minimumValue` and
// `maximumValue`, put back to `resetValue` by its reset button, shown with
// `suffix`.
Item {
    id: root
    property alias title: row.title
    property alias hoverable: row.hoverable
    property alias value: setter.value
    property alias minimumValue: setter.minimumValue
    property alias maximumValue: setter.maximumValue
    property alias resetValue: setter.resetValue
    property alias suffix: setter.suffix
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: parent ? parent.width : implicitWidth

    PanelRow {
        id: row
        anchors.fill: parent
        // The setter is wide: in a narrow panel its title goes above it.
        wraps: true
        C.NumericSetter { id: setter }
    }
}
