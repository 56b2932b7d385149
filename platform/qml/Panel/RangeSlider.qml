import QtQuick
import Control 1.0 as C

// A titled range slider.
PanelRow {
    id: root
    property alias from: slider.from
    property alias to: slider.to
    property alias first: slider.first
    property alias second: slider.second
    property alias hasLimitValues: slider.hasLimitValues
    property alias customHandlerValueFirst: slider.customHandlerValueFirst
    property alias customHandlerValueSecond: slider.customHandlerValueSecond
    property alias identifier: slider.identifier
    C.RangeSlider { id: slider; width: 180 }
}
