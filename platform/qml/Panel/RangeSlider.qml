import QtQuick
import Control 1.0 as C

// A titled range slider from `from` to `to`; `first` and `second` are its
// two handles (each with `value` and the signal `moved()`), labelled with
// `customHandlerValueFirst` and `customHandlerValueSecond` when those are
// set; `hasLimitValues` shows the two ends' values.
Item {
    id: root
    property alias title: row.title
    property alias hoverable: row.hoverable
    property alias from: slider.from
    property alias to: slider.to
    readonly property alias first: slider.first
    readonly property alias second: slider.second
    property alias hasLimitValues: slider.hasLimitValues
    property alias customHandlerValueFirst: slider.customHandlerValueFirst
    property alias customHandlerValueSecond: slider.customHandlerValueSecond
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: parent ? parent.width : implicitWidth

    PanelRow {
        id: row
        anchors.fill: parent
        C.RangeSlider { id: slider; width: 180 }
    }
}
