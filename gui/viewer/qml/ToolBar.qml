import QtQuick
import QtQuick.Layouts
import Control 1.0 as C
import Panel 1.0 as P

// The 3D view's tool bar: the display settings panel, the views, the camera
// modes and projection, the command help and the measurement tools.
Column {
    id: root
    property var viewer: null
    property bool showPanel: false
    readonly property bool showMeasurement: distanceButton.checked || areaButton.checked
    property bool ortho: false
    property bool hasLvioMap: false
    // The room the tool bar may take, its settings panel included: the panel
    // gets what the bar leaves of it (nothing while this is 0).
    property int maximumHeight: 0
    // The bar alone, one row or more as its width needs: what lies over the
    // view while the settings panel is closed.
    readonly property real barHeight: bar.height

    anchors.top: parent ? parent.top : undefined
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined

    // After a view button: the drone camera view ends.
    function leaveDroneCamera() {
        if (!fpvButton.checked)
            return
        if (root.viewer)
            root.viewer.cameraMode = 0
        fpvButton.checked = false
    }
    function followCameraMode() {
        aroundButton.checked = root.viewer !== null && root.viewer.cameraMode === 1
        fpvButton.checked = root.viewer !== null && root.viewer.cameraMode === 2
    }

    Connections {
        target: root.viewer
        function onCameraModeChanged() { root.followCameraMode() }
    }

    C.CollapsableToolBar {
        id: bar
        objectName: "bar"
        nonCollapsable: [settingsButton]

        C.ToolButton {
            id: settingsButton
            objectName: "settingsButton"
            icon.source: "qrc:/icons/settings-handle.png"
            onClicked: root.showPanel = !root.showPanel
            C.ToolTip { text: "" }
        }
        RowLayout {
            spacing: 5
            C.ToolButton {
                objectName: "topViewButton"
                icon.source: "qrc:/viewer/icons/cube_top.png"
                colorize: false
                onClicked: {
                    if (root.viewer)
                        root.viewer.setCameraTop()
                    root.leaveDroneCamera()
                }
                C.ToolTip { text: qsTr("Switch to a view from the top (XY)") }
            }
            C.ToolButton {
                objectName: "frontViewButton"
                icon.source: "qrc:/viewer/icons/cube_front.png"
                onClicked: {
                    if (root.viewer)
                        root.viewer.setCameraFront()
                    root.leaveDroneCamera()
                }
                C.ToolTip { text: qsTr("Switch to a view from the front (YZ)") }
            }
            C.ToolButton {
                objectName: "sideViewButton"
                icon.source: "qrc:/viewer/icons/cube_right.png"
                onClicked: {
                    if (root.viewer)
                        root.viewer.setCameraSide()
                    root.leaveDroneCamera()
                }
                C.ToolTip { text: qsTr("Switch to a view from the right (XZ)") }
            }
        }
        C.ToolButton {
            id: aroundButton
            objectName: "aroundDroneButton"
            checkable: true
            icon.source: "qrc:/viewer/icons/camera_drone.svg"
            onClicked: {
                if (checked)
                    fpvButton.checked = false
                if (root.viewer)
                    root.viewer.cameraMode = checked ? 1 : 0
            }
            C.ToolTip { text: qsTr("Camera around drone") }
        }
        C.ToolButton {
            id: fpvButton
            objectName: "droneCameraButton"
            checkable: true
            icon.source: "qrc:/viewer/icons/camera_fpv.svg"
            onClicked: {
                if (checked)
                    aroundButton.checked = false
                if (root.viewer)
                    root.viewer.cameraMode = checked ? 2 : 0
            }
            C.ToolTip { text: qsTr("Drone camera view") }
        }
        C.ToolButton {
            objectName: "projectionButton"
            icon.source: root.ortho ? "qrc:/viewer/icons/cube_iso.png" : "qrc:/viewer/icons/cube_ortho.png"
            onClicked: {
                root.ortho = !root.ortho
                if (root.viewer)
                    root.viewer.setCameraOrthographic(root.ortho)
            }
            C.ToolTip {
                text: root.ortho ? qsTr("Switch the camera to isometric mode")
                                 : qsTr("Switch the camera to orthographic mode")
            }
        }
        Item { implicitWidth: 1; implicitHeight: 40; C.VerticalSeparator { anchors.centerIn: parent; height: 24 } }
        C.ToolButton {
            objectName: "helpButton"
            text: "?"
            onClicked: helpPopup.open()
            C.ToolTip { text: qsTr("Open a viewer interactions description") }
        }
        Item { implicitWidth: 1; implicitHeight: 40; C.VerticalSeparator { anchors.centerIn: parent; height: 24 } }
        RowLayout {
            spacing: 5
            C.ToolButton {
                id: distanceButton
                objectName: "distanceButton"
                checkable: true
                icon.source: "qrc:/viewer/icons/annotation-line-measure.png"
                onClicked: {
                    if (checked) {
                        areaButton.checked = false
                        if (root.viewer)
                            root.viewer.manualFlightAlign = false
                    }
                    if (root.viewer)
                        root.viewer.setDistanceMeasurementMode(checked)
                }
                C.ToolTip { text: qsTr("Measure a distance") }
            }
            C.ToolButton {
                id: areaButton
                objectName: "areaButton"
                checkable: true
                icon.source: "qrc:/viewer/icons/distort.png"
                onClicked: {
                    if (checked) {
                        distanceButton.checked = false
                        if (root.viewer)
                            root.viewer.manualFlightAlign = false
                    }
                    if (root.viewer)
                        root.viewer.setAreaMeasurementMode(checked)
                }
                C.ToolTip { text: qsTr("Measure a polygon area") }
            }
            C.ToolButton {
                objectName: "saveButton"
                icon.source: "qrc:/viewer/icons/save.png"
                enabled: root.showMeasurement
                onClicked: {
                    if (root.viewer)
                        root.viewer.saveMeasure()
                }
                C.ToolTip { text: qsTr("Save selected points") }
            }
            C.ToolButton {
                objectName: "resetButton"
                icon.source: "qrc:/viewer/icons/trash.png"
                enabled: root.showMeasurement
                onClicked: {
                    if (root.viewer)
                        root.viewer.resetMeasures()
                }
                C.ToolTip { text: qsTr("Reset selected points") }
            }
        }
    }

    InteractionsDescriptionPopup {
        id: helpPopup
        objectName: "helpPopup"
        model: MapInteractionsModel {}
        title: qsTr("3D Viewer Commands Description")
    }

    Rectangle {
        id: panel
        objectName: "settingsPanel"
        visible: root.showPanel
        width: 300
        anchors.right: parent.right
        height: Math.max(0, Math.min(settings.implicitHeight, root.maximumHeight - bar.height))
        color: palette.window

        C.ScrollView {
            anchors.fill: parent
            rightPadding: 10
            clip: true

            Column {
                id: settings
                objectName: "settingsRows"
                width: 290

                P.ComboBox {
                    id: shadingBox
                    objectName: "shadingBox"
                    title: qsTr("Shading")
                    textRole: "text"
                    tooltipRole: "tooltip"
                    onCurrentIndexChanged: {
                        seeThroughBox.enabled = currentIndex >= 0 && currentIndex <= 2
                        if (root.viewer && currentIndex >= 0)
                            root.viewer.shadingType = currentIndex
                    }
                }
                P.ComboBox {
                    id: colorBox
                    objectName: "colorBox"
                    title: qsTr("Color")
                    textRole: "text"
                    tooltipRole: "tooltip"
                    onCurrentIndexChanged: {
                        if (root.viewer && currentIndex >= 0)
                            root.viewer.colorType = currentIndex
                    }
                }
                P.RangeSlider {
                    id: sliceSlider
                    objectName: "sliceSlider"
                    title: qsTr("Map Slice")
                    from: 0
                    to: 100
                    hoverable: false
                    hasLimitValues: false
                    first.value: root.viewer ? root.viewer.cutoffHeightPercentMin : 0
                    second.value: root.viewer ? root.viewer.cutoffHeightPercentMax : 100
                    customHandlerValueFirst: root.viewer ? root.viewer.cutoffHeightMinText : ""
                    customHandlerValueSecond: root.viewer ? root.viewer.cutoffHeightMaxText : ""
                    Connections {
                        target: sliceSlider.first
                        function onMoved() {
                            if (root.viewer)
                                root.viewer.cutoffHeightPercentMin = sliceSlider.first.value
                        }
                    }
                    Connections {
                        target: sliceSlider.second
                        function onMoved() {
                            if (root.viewer)
                                root.viewer.cutoffHeightPercentMax = sliceSlider.second.value
                        }
                    }
                }
                P.NumericSetter {
                    objectName: "pointSizeSetter"
                    title: qsTr("Point Size")
                    minimumValue: 1
                    resetValue: 100
                    maximumValue: 200
                    suffix: "%"
                    hoverable: false
                    value: root.viewer ? root.viewer.pointSizeScalePercent : 100
                    onValueChanged: {
                        if (root.viewer)
                            root.viewer.pointSizeScalePercent = value
                    }
                }
                P.CheckBox {
                    id: seeThroughBox
                    objectName: "seeThroughBox"
                    title: qsTr("Points in background")
                    tooltip: qsTr("Draws point clouds in the background, revealing all other objects.")
                    checked: root.viewer ? root.viewer.seeThroughPoints : false
                    onCheckedChanged: {
                        if (root.viewer)
                            root.viewer.seeThroughPoints = checked
                    }
                }
                P.CheckBox {
                    objectName: "showPoisBox"
                    title: qsTr("Show POIs")
                    tooltip: qsTr("Shows points of interest (POIs).")
                    checked: root.viewer ? root.viewer.showPois : false
                    onCheckedChanged: {
                        if (root.viewer)
                            root.viewer.showPois = checked
                    }
                }
                P.CheckBox {
                    objectName: "showDroneBox"
                    title: qsTr("Show drone")
                    tooltip: qsTr("Shows the 3D drone model.")
                    checked: root.viewer ? root.viewer.showDrone : false
                    onCheckedChanged: {
                        if (root.viewer)
                            root.viewer.showDrone = checked
                    }
                }
                P.CheckBox {
                    id: downsampleBox
                    objectName: "downsampleBox"
                    title: qsTr("Downsample")
                    tooltip: qsTr("Point cloud optimization depending on distance from camera. When unchecked, all points of the dataset will be visible from any distance.")
                    checked: root.viewer ? root.viewer.detailLevelsChecked : false
                    onCheckedChanged: {
                        if (root.viewer)
                            root.viewer.detailLevelsChecked = checked
                    }
                }
                P.NumericSetter {
                    objectName: "qualitySetter"
                    visible: downsampleBox.checked
                    title: qsTr("Quality")
                    minimumValue: 10
                    resetValue: 100
                    maximumValue: 100
                    suffix: "%"
                    value: root.viewer ? root.viewer.pointCloudQualityPercent : 100
                    onValueChanged: {
                        if (root.viewer)
                            root.viewer.pointCloudQualityPercent = value
                    }
                }
            }
        }
    }

    Component.onCompleted: {
        var shading = [
            { "text": qsTr("Original"), "tooltip": qsTr("Simple points with a fixed size in pixels") },
            { "text": qsTr("Circle"), "tooltip": qsTr("Circular points with a physical size") },
            { "text": qsTr("Contour"), "tooltip": qsTr("Circular points with a physical size and a contour to accentuate depth") }
        ]
        var colors = [
            { "text": qsTr("Original"), "tooltip": qsTr("Original color, usually intensity") },
            { "text": qsTr("Distance"), "tooltip": qsTr("Color based on distance between point and camera") },
            { "text": qsTr("Elevation"), "tooltip": qsTr("Color based on point elevation") }
        ]
        if (root.hasLvioMap) {
            shading.push({ "text": qsTr("Transparent"), "tooltip": qsTr("Semi-transparent points") })
            shading.push({ "text": qsTr("Detected"), "tooltip": qsTr("Semi-transparent points that are also highlighted when detected") })
            colors.push({ "text": qsTr("Intensity"), "tooltip": qsTr("Color based on reflectivity reported by the Lidar") })
            colors.push({ "text": qsTr("Time"), "tooltip": qsTr("Color based on flight the time at which the point was detected") })
        }
        shadingBox.model = shading
        shadingBox.currentIndex = root.viewer ? root.viewer.shadingType : 0
        colorBox.model = colors
        colorBox.currentIndex = root.viewer ? root.viewer.colorType : 0
        root.followCameraMode()
    }
}
