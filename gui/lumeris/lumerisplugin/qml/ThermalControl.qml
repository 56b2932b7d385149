import QtQuick
import Control 1.0 as C
import Videodeck 1.0 as V

// The thermal layer's menu: show it, fill the picture with it, make it semi
// transparent, move it, and choose how its values map to colours.
// The owner binds the inputs (the current frame's range `thermalMin` to
// `thermalMax`, the whole video's `thermalVideoMin` to `thermalVideoMax`)
// and follows the outputs (`denormalizeThermalFrames`, `thermalFrom`,
// `thermalTo`, `thermalColorMap`, the offsets and the three switches).
// While "Auto-normalize" is on, the range follows the frame's minimum and
// maximum; off, it keeps its values and the range slider sets them.
C.OverlayedButton {
    id: root
    property bool showThermal: false
    property bool fullscreen: false
    property bool showFullScreen: true
    property bool transparency: false
    property real offsetX: 0
    property real offsetY: 0
    readonly property bool denormalizeThermalFrames: !autoNormalize.checked
    property bool hasThermalMinMax: false
    property real thermalVideoMin: 0
    property real thermalVideoMax: 65535
    property real thermalMin: 0
    property real thermalMax: 65535
    property real thermalFrom: 0
    property real thermalTo: 65535
    property int thermalColorMap: V.VideoModel.IronBow

    // Auto-normalised, the range is the frame's.
    function followFrame() {
        if (!autoNormalize.checked)
            return
        range.setValues(thermalMin, thermalMax)
        thermalFrom = thermalMin
        thermalTo = thermalMax
    }
    Component.onCompleted: followFrame()
    onThermalMinChanged: if (autoNormalize.checked) { range.setValues(thermalMin, thermalMax); thermalFrom = thermalMin }
    onThermalMaxChanged: if (autoNormalize.checked) { range.setValues(thermalMin, thermalMax); thermalTo = thermalMax }

    source: "qrc:/icons/button_show_ir.png"
    tooltip: qsTr("Show thermal image properties")

    Row {
        spacing: 6
        C.Button {
            objectName: "showThermal"
            identifier: "video_overlay_show_thermal"
            text: qsTr("Show thermal")
            tooltip: qsTr("Show the thermal layer on top of the RGB video")
            checkable: true
            checked: root.showThermal
            onClicked: root.showThermal = !root.showThermal
        }
        C.Button {
            objectName: "thermalFullScreen"
            identifier: "video_overlay_thermal_fullscreen"
            width: 34
            flat: true
            source: "qrc:/icons/button_ir_fullscreen.png"
            tooltip: qsTr("Zoom in so that the thermal layer is maximized")
            visible: root.showFullScreen
            enabled: root.showThermal
            checkable: true
            checked: root.fullscreen
            onClicked: root.fullscreen = !root.fullscreen
        }
        C.Button {
            objectName: "thermalTransparency"
            identifier: "video_overlay_thermal_trensparency"
            width: 34
            flat: true
            source: "qrc:/icons/button_transparency.png"
            tooltip: qsTr("Make the thermal layer semi transparent")
            enabled: root.showThermal
            checkable: true
            checked: root.transparency
            onClicked: root.transparency = !root.transparency
        }
    }
    C.NumericSetter {
        objectName: "offsetX"
        iconSource: "qrc:/icons/icon_horizontal_pos.png"
        enabled: root.showThermal
        minimumValue: -0.2
        maximumValue: 0.2
        stepSize: 0.005
        decimals: 3
        resetValue: 0
        onValueChanged: root.offsetX = value
    }
    C.NumericSetter {
        objectName: "offsetY"
        iconSource: "qrc:/icons/icon_vertical_pos.png"
        enabled: root.showThermal
        minimumValue: -0.16
        maximumValue: 0.16
        stepSize: 0.005
        decimals: 3
        resetValue: 0
        onValueChanged: root.offsetY = value
    }
    Column {
        visible: root.hasThermalMinMax
        spacing: 4
        C.CheckBox {
            id: autoNormalize
            objectName: "autoNormalize"
            text: qsTr("Auto-normalize")
            checked: true
            onCheckedChanged: root.followFrame()
        }
        C.RangeSlider {
            id: range
            objectName: "thermalRange"
            width: 300
            enabled: !autoNormalize.checked
            from: root.thermalVideoMin
            to: root.thermalVideoMax
            first.onMoved: root.thermalFrom = first.value
            second.onMoved: root.thermalTo = second.value
        }
        C.ComboBox {
            objectName: "colorMap"
            width: 150
            tooltip: qsTr("Colormap")
            textRole: "text"
            valueRole: "value"
            model: [{ text: "IronBow", value: V.VideoModel.IronBow },
                    { text: "Rainbow", value: V.VideoModel.RainBow },
                    { text: "Greyscale", value: V.VideoModel.GreyScale }]
            currentIndex: 0
            onActivated: (index) => root.thermalColorMap = model[index].value
        }
    }
}
