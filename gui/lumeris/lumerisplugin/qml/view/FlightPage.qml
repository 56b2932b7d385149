import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Layouts
import Control 1.0 as C
import Effects 1.0 as E
import Panel 1.0 as P
import Poi 1.0 as Poi
import Videodeck 1.0 as V
import Viewer 1.0 as Viewer
import Lumeris 1.0
import ".."

// The flight page of an opened flight: the 3D map on the left (when the
// flight has a map), the page stack (the video, or a point of interest) on
// the right with the video's control bar, its timeline and the bottom
// drawer of panels.
Item {
    id: root
    property FlightModel flight: null
    property VeldraModel veldramodel: null
    property bool videoFullScreen: false
    property bool current: false
    property bool onTop: true
    property alias mapview: mapArea
    property alias depth: stack.depth
    readonly property alias timeline: timeline
    readonly property alias drawer: drawer
    readonly property alias rangeBar: rangeBar
    // The height of the 3D view's tool bar over the map's top edge: the map
    // view's panels start below it.
    readonly property real mapToolBarHeight: hasMap ? viewerTools.barHeight : 0

    readonly property bool hasMap: flight !== null && flight.map.hasMap
    readonly property bool hasRadiation: flight !== null && flight.descriptor.hasRadiation
    readonly property bool isTarvo3: flight !== null && flight.robot.robotType === DroneSpecType.Tarvo3
    readonly property bool showMappingTab: (!hasMap && !isTarvo3) || isTarvo3
    readonly property real tabBarHeight: 34
    // The largest number, for an open end of the 3D view's time range.
    readonly property real largestNumber: Number.MAX_VALUE

    function pause() {
        if (flight)
            flight.video.state = 0
    }
    onCurrentChanged: if (!current) pause()
    onOnTopChanged: if (!onTop) pause()

    // The video page is made a slice at a time, as the rest of the view, and
    // goes at the bottom of the stack once made; a point of interest chosen
    // before then is shown over it as soon as it is there.
    QtObject {
        id: videoPage
        property var incubator: null
        property string waitingPoi: ""

        function make() {
            const component = Qt.createComponent("qrc:/qml/view/video-view.qml")
            if (component.status !== Component.Ready) {
                console.warn("The video page could not be made:", component.errorString())
                return
            }
            incubator = component.incubateObject(stack, { flight: root.flight })
            if (incubator.status === Component.Ready)
                place()
            else
                incubator.onStatusChanged = function(status) { if (status === Component.Ready) videoPage.place() }
        }
        // A page closed before its video page is made ends the making and
        // leaves nothing behind.
        function drop() {
            if (!incubator || incubator.status !== Component.Loading)
                return
            incubator.onStatusChanged = null
            incubator.forceCompletion()
            if (incubator.object)
                incubator.object.destroy()
        }
        function place() {
            stack.push(incubator.object, {}, QQC.StackView.Immediate)
            if (waitingPoi !== "")
                showPoi(waitingPoi)
            waitingPoi = ""
        }
        function showPoi(poiId) {
            if (stack.depth === 0) {
                waitingPoi = poiId
                return
            }
            if (stack.depth > 1)
                stack.pop(QQC.StackView.Immediate)
            stack.push("qrc:/poi/qml/view/poi-view.qml", { flight: root.flight, poiUuid: poiId },
                       QQC.StackView.Immediate)
        }
    }
    Component.onCompleted: videoPage.make()
    Component.onDestruction: videoPage.drop()

    Connections {
        target: root.flight
        function onSnapshotSelected(poiId, snapshotId) {
            videoPage.showPoi(poiId)
        }
    }

    C.Splitter {
        id: splitter
        anchors.fill: parent
        minimums: [0.3, 0.3]

        Item {
            id: mapSide
            objectName: "mapSide"
            visible: root.hasMap
            QQC.SplitView.preferredWidth: root.width / 3

            Item {
                id: mapArea
                objectName: "flightMapArea"
                anchors.fill: parent
            }
            Viewer.ToolBar {
                id: viewerTools
                objectName: "viewerToolBar"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                viewer: root.flight ? root.flight.viewer3d : null
                hasLvioMap: root.flight !== null && root.flight.map.hasLvioMap
                // Its settings panel may take the whole height of the map's side.
                maximumHeight: mapSide.height
            }
            Item {
                id: measurement
                objectName: "measurementPanel"
                visible: viewerTools.showMeasurement
                anchors.top: viewerTools.bottom
                anchors.right: parent.right
                anchors.margins: 10
                width: overlay.implicitWidth
                height: overlay.implicitHeight
                E.Acrylic {
                    id: measurementBackdrop
                    anchors.fill: parent
                    visible: false
                    source: mapArea
                    rect: Qt.rect(measurement.x, measurement.y, measurement.width, measurement.height)
                }
                Rectangle { id: measurementShape; anchors.fill: parent; radius: 10; visible: false }
                E.Mask { anchors.fill: parent; source: measurementBackdrop; maskSource: measurementShape }
                Viewer.SelectorMeasurementOverlay {
                    id: overlay
                    anchors.fill: parent
                    selectionModel: root.flight ? root.flight.selectionModel : null
                }
            }
        }

        Item {
            id: videoSide
            QQC.SplitView.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                anchors.bottomMargin: drawer.visible ? root.tabBarHeight : 0
                spacing: 0

                QQC.StackView {
                    id: stack
                    objectName: "pageStack"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    pushEnter: null
                    pushExit: null
                    popEnter: null
                    popExit: null
                    replaceEnter: null
                    replaceExit: null
                }
                V.VideoControlBar {
                    id: controlBar
                    objectName: "videoControlBar"
                    Layout.fillWidth: true
                    visible: !root.videoFullScreen
                    video: root.flight ? root.flight.video : null
                    shortcutsEnabled: root.current

                    C.Button {
                        objectName: "addPoi"
                        identifier: "flight_page_add_poi"
                        flat: true
                        width: 34
                        source: "qrc:/icons/button_poi_add.png"
                        tooltip: qsTr("Add a new point of interest at the current location on the video")
                        onClicked: root.flight.addNewPointOfInterest()
                    }
                    C.Button {
                        objectName: "restorePoi"
                        identifier: "flight_page_restore_poi"
                        flat: true
                        width: 34
                        source: "qrc:/icons/button_poi_restore.png"
                        tooltip: qsTr("Restore all points of interest from the flight")
                        onClicked: root.flight.restorePointOfInterestsFromRobot()
                    }
                    C.Button {
                        objectName: "reportButton"
                        identifier: "generate_report"
                        flat: true
                        width: 34
                        enabled: root.flight !== null && root.flight.loaded
                        source: "qrc:/icons/export-report.png"
                        tooltip: qsTr("Export a flight report...")
                        onClicked: reportDialog.open()
                    }
                    C.Button {
                        objectName: "pointCloudButton"
                        identifier: "generate_point_cloud_export"
                        flat: true
                        width: 34
                        // Offered only when the flight's maps hold points to export.
                        visible: root.flight !== null && root.flight.map.hasPointCloud
                        source: "qrc:/icons/export-point-cloud.png"
                        tooltip: qsTr("Export points from the scene...")
                        onClicked: pointCloudDialog.open()
                    }
                    C.Button {
                        objectName: "radValuesButton"
                        identifier: "generate_rad_values_export"
                        flat: true
                        width: 34
                        visible: root.hasRadiation
                        source: "qrc:/icons/export-rad-values.png"
                        tooltip: qsTr("Export radiation values...")
                        onClicked: radDialog.open()
                    }
                }
                // The timeline's place. The opened drawer covers it whole: it is
                // then hidden, so that a wheel or the mouse over the drawer
                // does not go through its hundreds of tiles (nor does drawing),
                // while the video keeps its size.
                Item {
                    id: timelinePlace
                    Layout.fillWidth: true
                    Layout.preferredHeight: 112
                    visible: !root.videoFullScreen

                    V.Timeline {
                        id: timeline
                        objectName: "timeline"
                        anchors.fill: parent
                        visible: !drawer.visible || drawer.y > timelinePlace.y
                        duration: root.flight ? root.flight.video.duration : 0
                        offset: root.flight ? root.flight.video.offsetSec : 0
                        currentTime: root.flight ? root.flight.video.timePosition : 0
                        contextMenu: timelineMenu
                        model: root.flight ? root.flight.snapshots.proxy : null
                        // Every point's tiles: hiding a point hides it on the 3D view only.
                        delegate: Poi.PictureTile {
                            required property var modelData
                            snapshot: modelData
                            videoOffset: root.flight ? root.flight.video.offsetSec : 0
                            onClicked: root.flight.selectSnapshot(modelData.poiId, modelData.snapshotId)
                        }
                        onSeekAtTimeSec: function(timeSec) { root.flight.video.seek(timeSec) }

                        V.RangeBar {
                            id: rangeBar
                            objectName: "rangeBar"
                            timeline: timeline
                            y: 26
                            height: 12
                            color: "#2F456D"
                            opacity: 1
                            plainHandles: true
                            enabled: root.flight !== null && root.flight.map.hasLvioMap
                            from: 0
                            to: timeline.duration
                            onStartMoved: root.flight.viewer3d.cutoffTimeMinSec = start <= from ? 0 : start
                            onEndMoved: root.flight.viewer3d.cutoffTimeMaxSec = end >= to ? root.largestNumber : end
                        }
                    }
                }
            }

            P.BottomDrawer {
                id: drawer
                objectName: "bottomDrawer"
                visible: !root.videoFullScreen
                openedPosition: 0.5
                closedPosition: height > 0 ? root.tabBarHeight / height : 0

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    Row {
                        id: tabs
                        objectName: "drawerTabs"
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.tabBarHeight
                        readonly property real tabWidth:
                            drawer.width / (2 + (root.showMappingTab ? 1 : 0) + (root.hasRadiation ? 1 : 0))
                        Repeater {
                            model: [
                                { text: qsTr("ANNOTATIONS"), panel: 0, shown: true },
                                { text: qsTr("MAPPING"), panel: 1, shown: root.showMappingTab },
                                { text: qsTr("INTEGRATION"), panel: 2, shown: true },
                                { text: qsTr("RADIATION"), panel: 3, shown: root.hasRadiation }]
                            delegate: C.TabButton {
                                required property var modelData
                                objectName: "drawerTab" + modelData.panel
                                visible: modelData.shown
                                width: tabs.tabWidth
                                height: root.tabBarHeight
                                text: modelData.text
                                checkable: false
                                checked: panels.currentIndex === modelData.panel
                                onClicked: {
                                    panels.currentIndex = modelData.panel
                                    drawer.open()
                                }
                            }
                        }
                    }
                    StackLayout {
                        id: panels
                        objectName: "drawerPanels"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: 0
                        Loader {
                            objectName: "annotationsPanel"
                            Component.onCompleted: setSource("qrc:/qml/PointOfInterestListPanel.qml",
                                                             { flight: root.flight })
                        }
                        Loader {
                            objectName: "mappingPanel"
                            Component.onCompleted: setSource("qrc:/qml/flightview/MappingControl.qml", {
                                flight: root.flight, flightDesc: root.flight ? root.flight.descriptor : null,
                                map: root.flight ? root.flight.map : null, veldramodel: root.veldramodel,
                                timeline: timeline })
                        }
                        Loader {
                            objectName: "integrationPanel"
                            Component.onCompleted: setSource("qrc:/qml/FrameExportPanel.qml", {
                                flight: root.flight, veldramodel: root.veldramodel, timeline: timeline })
                        }
                        Loader {
                            objectName: "radiationPanel"
                            active: root.hasRadiation
                            Component.onCompleted: setSource("qrc:/qml/RadiationPanel.qml", { flight: root.flight })
                        }
                    }
                }
            }
        }
    }

    // The mapping tab may go while its panel is shown: the annotations take over.
    onShowMappingTabChanged: if (!showMappingTab && panels.currentIndex === 1) panels.currentIndex = 0

    C.Menu {
        id: timelineMenu
        objectName: "timelineMenu"
        QQC.Action {
            text: qsTr("Create POI here")
            onTriggered: root.flight.addNewPointOfInterest()
        }
    }

    ReportDialog {
        id: reportDialog
        objectName: "reportDialog"
        flight: root.flight
    }
    FlightSaveDialog {
        id: pointCloudDialog
        objectName: "pointCloudDialog"
        title: qsTr("Please choose where to save the point cloud")
        nameFilters: [qsTr("LAS (*.las)")]
        flightDir: root.flight ? root.flight.dir : ""
        onChosen: function(path) { root.flight.exportFilteredPointCloud(path) }
    }
    FlightSaveDialog {
        id: radDialog
        objectName: "radValuesDialog"
        title: qsTr("Please choose where to save the radiation values")
        nameFilters: [qsTr("CSV (*.csv)")]
        flightDir: root.flight ? root.flight.dir : ""
        onChosen: function(path) { root.flight.exportRadValues(path) }
    }
}
