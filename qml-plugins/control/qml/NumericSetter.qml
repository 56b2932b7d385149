import QtQuick

// An icon, a slider, a spin box and a reset button setting one number.
Row {
    id: root
    property real value: resetValue
    property real minimumValue: 0
    property real maximumValue: 10
    property real stepSize: 1
    property int decimals: 0
    property real resetValue: 0
    property string suffix
    property alias iconSource: icon.source
    property real spinBoxWidth: 100
    signal editingFinished()
    height: 36
    spacing: 5

    ColorizedIcon { id: icon; width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter }
    Slider {
        width: 140
        anchors.verticalCenter: parent.verticalCenter
        from: root.minimumValue
        to: root.maximumValue
        stepSize: root.stepSize
        value: root.value
        onMoved: root.value = value
    }
    SpinBox {
        width: root.spinBoxWidth
        anchors.verticalCenter: parent.verticalCenter
        decimals: root.decimals
        realFrom: root.minimumValue
        realTo: root.maximumValue
        realValue: root.value
        stepSize: Math.round(root.stepSize * Math.pow(10, root.decimals))
        suffix: root.suffix
        onRealValueChanged: root.value = realValue
        onEditingFinished: root.editingFinished()
    }
    Rectangle {
        width: 22; height: 22; radius: 11
        anchors.verticalCenter: parent.verticalCenter
        color: reset.containsMouse ? "#333" : "#444"
        ColorizedIcon {
            anchors.centerIn: parent
            width: 14; height: 14
            source: "qrc:/icons/button_icon_reset_defaults.png"
            color: root.enabled ? "#ccc" : "#888"
        }
        MouseArea { id: reset; anchors.fill: parent; hoverEnabled: true; onClicked: root.value = root.resetValue }
    }
}
