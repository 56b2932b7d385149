import QtQuick
import Control 1.0 as C
import Videodeck 1.0 as V

// The menus over a snapshot picture (`picture`, a PictureModel, of the
// point of interest `poi`): zoom, colour, thermal layer (when the picture
// has one), undistortion and the annotation tools. Buttons given as
// children follow them. `flight`, when set, is the flight whose video the
// thermal menu's auto-normalisation drives. Escape drops the annotation
// being made.
C.OverlayedMenu {
    id: root
    property var picture: null
    property var poi: null
    property var flight: null
    readonly property bool thermalEnabled: picture !== null && picture.hasThermal

    // The picture's colour maps (mission's: 0 greyscale, 1 iron, 2 rainbow)
    // by the menu's (the video's: 0 iron bow, 1 rainbow, 2 greyscale).
    readonly property var pictureColorMaps: [1, 2, 0]

    readonly property Shortcut escapeShortcut: Shortcut {
        sequence: "Escape"
        enabled: root.visible && root.picture !== null
        onActivated: root.picture.annotations.clearPendingAnnotation()
    }

    C.OverlayedButton {
        identifier: "poi_overlay_show_zoom"
        source: "qrc:/videodeck/icons/zoom-in.png"
        tooltip: qsTr("Show Zoom properties")
        background: root.background

        ZoomSetter {
            id: zoomSetter
            objectName: "zoomSetter"
            maxZoom: 10
            onZoomChanged: if (root.picture && root.picture.zoom !== zoom) root.picture.zoom = zoom
            Binding on zoom {
                value: root.picture ? root.picture.zoom : 1
            }
        }
    }
    C.OverlayedButton {
        identifier: "poi_overlay_show_rgb"
        source: "qrc:/icons/rgb.png"
        tooltip: qsTr("Show RGB image properties")
        background: root.background

        RgbSetter {
            objectName: "rgbSetter"
            onContrastChanged: (value) => { if (root.picture && root.picture.contrast !== value) root.picture.contrast = value }
            onBrightnessChanged: (value) => { if (root.picture && root.picture.brightness !== value) root.picture.brightness = value }
            // The picture's own, also after the setter set its own.
            Binding on contrastValue {
                value: root.picture ? root.picture.contrast : 1
            }
            Binding on brightnessValue {
                value: root.picture ? root.picture.brightness : 0
            }
        }
    }
    ThermalControl {
        id: thermal
        objectName: "thermalControl"
        identifier: "poi_overlay_show_thermal"
        background: root.background
        visible: root.thermalEnabled
        showFullScreen: false
        hasThermalMinMax: root.picture ? root.picture.hasThermalMinMax : false
        thermalMin: root.picture ? root.picture.thermalMin : 0
        thermalMax: root.picture ? root.picture.thermalMax : 65535
        thermalVideoMin: root.picture ? root.picture.thermalVideoMin : 0
        thermalVideoMax: root.picture ? root.picture.thermalVideoMax : 65535
        onShowThermalChanged: if (root.picture && root.picture.showThermal !== showThermal) root.picture.showThermal = showThermal
        onTransparencyChanged: {
            if (root.picture && (root.picture.thermalOpacity <= 0.5) !== transparency)
                root.picture.thermalOpacity = transparency ? 0.5 : 1
        }
        onOffsetXChanged: if (root.picture) root.picture.thermalOffsetX = offsetX
        onOffsetYChanged: if (root.picture) root.picture.thermalOffsetY = offsetY
        onThermalColorMapChanged: if (root.picture) root.picture.thermalColorMap = root.pictureColorMaps[thermalColorMap]
        onThermalFromChanged: if (root.picture) root.picture.thermalSliderMin = Math.round(thermalFrom)
        onThermalToChanged: if (root.picture) root.picture.thermalSliderMax = Math.round(thermalTo)
        onDenormalizeThermalFramesChanged: {
            if (root.flight && root.flight.video)
                root.flight.video.denormalizeThermalFrames = denormalizeThermalFrames
        }
        Binding on showThermal {
            value: root.picture !== null && root.picture.showThermal
        }
        Binding on transparency {
            value: root.picture !== null && root.picture.thermalOpacity <= 0.5
        }
    }
    C.OverlayedButton {
        identifier: "poi_overlay_show_undistort_zoom"
        source: "qrc:/icons/distort.png"
        tooltip: qsTr("Show undistortion and zooming options")
        background: root.background

        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Undistort")
                color: palette.windowText
            }
            C.Switch {
                objectName: "undistort"
                identifier: "undistort_poi_overlay"
                checked: root.picture !== null && root.picture.undistorted
                onToggled: if (root.picture) root.picture.undistorted = checked
            }
        }
    }
    C.OverlayedButton {
        identifier: "poi_overlay_show_annotation"
        source: "qrc:/poi/icons/annotation-point.png"
        tooltip: qsTr("Add a new placemark on the image")
        background: root.background
        onClicked: if (root.picture) root.picture.annotations.createPointAnnotation()
    }
    C.OverlayedButton {
        identifier: "poi_overlay_add_new_line"
        source: "qrc:/poi/icons/annotation-line.png"
        tooltip: qsTr("Add a new line on the image")
        background: root.background
        onClicked: if (root.picture) root.picture.annotations.createLineAnnotation(false)
    }
    C.OverlayedButton {
        identifier: "poi_overlay_add_new_measurement"
        source: "qrc:/poi/icons/annotation-line-measure.png"
        enabled: root.picture !== null && root.picture.distanceValid
        tooltip: enabled ? qsTr("Add a new measurement on the image. Only available if a distance could be measured for this position")
                         : qsTr("Feature not available because of unreliable distance measurement")
        background: root.background
        onClicked: if (root.picture) root.picture.annotations.createLineAnnotation(true)
    }
}
