import QtQuick
import Control 1.0 as C

// Contrast (1 to 3) and brightness (-100 to 100) of a picture: each change
// is emitted as it happens, `editingFinished` when an edit in a spin box ends.
// `contrastValue` and `brightnessValue` are what the setters show (bind them
// to the picture's, so that they show its own).
Column {
    id: root
    property alias contrastDefault: contrast.resetValue
    property alias brightnessDefault: brightness.resetValue
    property alias contrastValue: contrast.value
    property alias brightnessValue: brightness.value
    signal editingFinished()
    signal contrastChanged(real value)
    signal brightnessChanged(real value)

    width: 300
    spacing: 4

    C.NumericSetter {
        id: contrast
        objectName: "contrast"
        iconSource: "qrc:/icons/icon_contrast.png"
        minimumValue: 1
        maximumValue: 3
        stepSize: 0.1
        decimals: 1
        resetValue: 1.0
        spinBoxWidth: 100
        onValueChanged: root.contrastChanged(value)
        onEditingFinished: root.editingFinished()
    }
    C.NumericSetter {
        id: brightness
        objectName: "brightness"
        iconSource: "qrc:/icons/icon_brightness.png"
        minimumValue: -100
        maximumValue: 100
        stepSize: 1
        decimals: 0
        resetValue: 0
        spinBoxWidth: 100
        onValueChanged: root.brightnessChanged(value)
        onEditingFinished: root.editingFinished()
    }
}
