import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts

// A zoom factor between `minZoom` and `maxZoom`: zoom-out and zoom-in
// buttons (by `step`), a slider and the factor as text ("x2.5").
RowLayout {
    id: root
    property real zoom: 1
    property real minZoom: 1
    property real maxZoom: 10
    property real step: 0.5

    function setZoom(value) {
        zoom = Math.min(maxZoom, Math.max(minZoom, value))
    }

    spacing: 4

    VideoButton {
        objectName: "zoomOut"
        iconName: "zoom-out"
        tooltip: qsTr("Zoom out")
        enabled: root.zoom > root.minZoom
        onClicked: root.setZoom(root.zoom - root.step)
    }
    QQC.Slider {
        objectName: "zoomSlider"
        Layout.fillWidth: true
        from: root.minZoom
        to: root.maxZoom
        stepSize: 0.1
        value: root.zoom
        focusPolicy: Qt.NoFocus
        onMoved: root.setZoom(value)
    }
    VideoButton {
        objectName: "zoomIn"
        iconName: "zoom-in"
        tooltip: qsTr("Zoom in")
        enabled: root.zoom < root.maxZoom
        onClicked: root.setZoom(root.zoom + root.step)
    }
    // A plain text: it takes the palette of the items around it, where a
    // Quick Controls label's own palette may keep the style's colours.
    Text {
        objectName: "zoomText"
        text: "x" + root.zoom.toFixed(1)
        color: palette.windowText
        Layout.minimumWidth: 40
    }
}
