import QtQuick
import Control 1.0 as C
import Videodeck 1.0 as V

// The menus over a flight's video (`flight.video`): zoom, thermal layer
// (when the flight has a thermal video) and colour. Buttons given as
// children follow them.
C.OverlayedMenu {
    id: root
    property var flight: null
    readonly property var video: flight ? flight.video : null

    C.OverlayedButton {
        identifier: "video_overlay_show_zoom"
        source: "qrc:/videodeck/icons/zoom-in.png"
        tooltip: qsTr("Show Zoom properties")
        background: root.background

        ZoomSetter {
            id: zoomSetter
            objectName: "zoomSetter"
            maxZoom: 10
            onZoomChanged: if (root.video && root.video.zoom !== zoom) root.video.zoom = zoom
            // The video's zoom, also after the setter set its own.
            Binding on zoom {
                value: root.video ? root.video.zoom : 1
            }
        }
    }
    ThermalControl {
        id: thermal
        objectName: "thermalControl"
        identifier: "video_overlay_show_thermal"
        background: root.background
        visible: root.flight !== null && root.flight.hasThermalVideo
        hasThermalMinMax: root.video ? root.video.hasThermalMinMax : false
        thermalMin: root.video ? root.video.thermalMin : 0
        thermalMax: root.video ? root.video.thermalMax : 65535
        thermalVideoMin: root.video ? root.video.thermalVideoMin : 0
        thermalVideoMax: root.video ? root.video.thermalVideoMax : 65535
        onShowThermalChanged: {
            const mode = showThermal ? V.VideoModel.Both : V.VideoModel.RgbOnly
            if (root.video && root.video.displayMode !== mode)
                root.video.displayMode = mode
        }
        onFullscreenChanged: if (root.video) root.video.thermalFullScreen = fullscreen
        onTransparencyChanged: if (root.video) root.video.thermalOpaque = !transparency
        onOffsetXChanged: if (root.video) root.video.xOffset = offsetX
        onOffsetYChanged: if (root.video) root.video.yOffset = offsetY
        onDenormalizeThermalFramesChanged: if (root.video) root.video.denormalizeThermalFrames = denormalizeThermalFrames
        onThermalFromChanged: if (root.video) root.video.thermalSliderFrom = thermalFrom
        onThermalToChanged: if (root.video) root.video.thermalSliderTo = thermalTo
        onThermalColorMapChanged: if (root.video) root.video.thermalColorMap = thermalColorMap
        Component.onCompleted: {
            if (!root.video)
                return
            root.video.thermalSliderFrom = thermalFrom
            root.video.thermalSliderTo = thermalTo
        }
        // The video's state, also after the menu set its own.
        Binding on showThermal {
            value: root.video !== null && root.video.displayMode === V.VideoModel.Both
        }
        Binding on fullscreen {
            value: root.video !== null && root.video.thermalFullScreen
        }
        Binding on transparency {
            value: root.video !== null && !root.video.thermalOpaque
        }
    }
    C.OverlayedButton {
        identifier: "video_overlay_show_image_properties"
        source: "qrc:/icons/rgb.png"
        tooltip: qsTr("Show RGB image properties")
        background: root.background

        RgbSetter {
            objectName: "rgbSetter"
            onContrastChanged: (value) => { if (root.video && root.video.contrast !== value) root.video.contrast = value }
            onBrightnessChanged: (value) => { if (root.video && root.video.brightness !== value) root.video.brightness = value }
            // The video's own, also after the setter set its own.
            Binding on contrastValue {
                value: root.video ? root.video.contrast : 1
            }
            Binding on brightnessValue {
                value: root.video ? root.video.brightness : 0
            }
        }
    }
}
