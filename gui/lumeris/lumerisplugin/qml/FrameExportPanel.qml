import QtQuick
import QtQuick.Layouts
import Control 1.0 as C
import Videodeck 1.0 as VD
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// Exports video frames of a time range (and a Pix4D project) into a folder,
// and the lidar data for VarAziv Connect.
Item {
    id: root
    property var flight: null
    property var veldramodel: null
    readonly property var exporter: flight ? FrameExporterModelFactory.create(flight, root) : null
    property string exportFolder: flight ? flight.dir + "/frames" : ""
    property real maxTime: 1e9
    property real startTime: 0
    property real endTime: 0
    property bool current: visible
    property var timeline: null
    property alias browseItem: browse
    readonly property real duration: flight && flight.video ? flight.video.duration : 0
    // What the export asks for: the exporter counts it.
    readonly property int framesTotal: exporter ? exporter.frameCount : 0
    readonly property alias frequency: frequency
    readonly property alias framesText: framesText
    readonly property alias exportButton: exportButton
    readonly property alias rangeBar: rangeBar
    readonly property alias projectCheck: project
    readonly property alias templateCombo: template
    readonly property alias templatesCheck: templates
    readonly property alias lidarFolder: lidarFolder
    readonly property alias lidarExportButton: lidarExport
    readonly property alias helpLink: moreLink

    function resetRange() {
        startTime = 0
        endTime = duration
    }

    function exportFrames() {
        console.log("Frame export to: " + exportFolder)
        exporter.outputDirectory = exportFolder
        exporter.exportPix4dProject = project.checked
        exporter.exportPix4dTemplates = templates.checked
        exporter.photogramexportFast = template.currentIndex === 0
        exporter.exportFrames()
    }

    onDurationChanged: resetRange()
    Component.onCompleted: resetRange()
    onEndTimeChanged: {
        if (exporter)
            exporter.endTime = endTime
        rangeBar.end = endTime
        if (startTime > endTime)
            startTime = endTime - 1
    }
    onStartTimeChanged: {
        if (exporter)
            exporter.startTime = startTime
        rangeBar.start = startTime
        if (endTime < startTime)
            endTime = startTime + 1
    }
    onExporterChanged: {
        if (!exporter)
            return
        exporter.startTime = startTime
        exporter.endTime = endTime
        exporter.interval = 1 / frequency.realValue
    }

    VD.RangeBar {
        id: rangeBar
        timeline: root.timeline
        visible: root.current && root.timeline !== null
        from: 0
        to: root.duration
        onStartMoved: root.startTime = start
        onEndMoved: root.endTime = end
    }

    C.ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 12

            Chapter {
                Layout.fillWidth: true
                title: qsTr("Pix4D export")
                titleSize: 20

                Row {
                    spacing: 50
                    TimeSetter {
                        title: qsTr("Start at")
                        tooltip: qsTr("Start time to export")
                        value: root.startTime
                        onReset: root.startTime = 0
                        onUseCurrent: root.startTime = root.flight ? root.flight.currentVideoTimeDouble : 0
                    }
                    TimeSetter {
                        title: qsTr("Stop at")
                        tooltip: qsTr("Stop time to export")
                        value: root.endTime
                        onReset: root.endTime = root.duration
                        onUseCurrent: root.endTime = root.flight ? root.flight.currentVideoTimeDouble : 0
                    }
                }
                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Frequency")
                        color: palette.windowText
                    }
                    C.SpinBox {
                        id: frequency
                        width: 120
                        realFrom: 0.1
                        realTo: 25
                        decimals: 1
                        realValue: 1
                        suffix: qsTr("FPS")
                        tooltip: qsTr("Setup the frame export frequency. Changing this value will change the number of frames exported per seconds")
                        onRealValueChanged: {
                            if (realValue > 0 && root.exporter)
                                root.exporter.interval = 1 / realValue
                        }
                    }
                    Text {
                        id: framesText
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.framesTotal + " " + qsTr("frames total")
                        color: palette.windowText
                    }
                }
                Text {
                    text: qsTr("Export folder")
                    color: palette.windowText
                }
                Row {
                    spacing: 10
                    C.TextField {
                        id: folderField
                        width: 400
                        text: root.exportFolder
                        onTextChanged: root.exportFolder = text
                    }
                    C.BrowseButton {
                        id: browse
                        identifier: "export_frame_browse"
                        tooltip: qsTr("Browse the folder where to export the frames")
                        title: qsTr("Please choose an export directory")
                        pathSelected: root.exporter ? root.exporter.initialBrowseFolder() : ""
                        onAccepted: function(folder) { root.exportFolder = PathCleaner.clean(folder) }
                    }
                }
                C.CheckBox {
                    id: project
                    text: qsTr("Export Pix4D project")
                    checked: true
                    tooltip: qsTr("Export a .p4d project file with all the exported frames")
                }
                Row {
                    spacing: 10
                    visible: project.checked
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("- Processing template")
                        color: palette.windowText
                    }
                    C.ComboBox {
                        id: template
                        width: 160
                        model: [qsTr("Fast"), qsTr("Robust")]
                        tooltip: qsTr("Select a template for the processing parameters for Pix4D Mapper\n")
                                 + qsTr("- Fast: A fast processing yielding rough results\n")
                                 + qsTr("- Robust: A longer processing yielding the best results")
                    }
                }
                C.CheckBox {
                    id: templates
                    text: qsTr("- Export project templates")
                    tooltip: qsTr("Export project template files for Pix4DMapper\n")
                             + qsTr("The templates are sets of predefined parameters for the processing of your dataset")
                }
                C.Button {
                    id: exportButton
                    identifier: "export_frame_start"
                    text: qsTr("Export Frames")
                    tooltip: qsTr("Begin to exports frames")
                    enabled: root.framesTotal > 0
                    onClicked: root.exportFrames()
                }
                Text {
                    text: qsTr("Set up Pix4D")
                    color: palette.windowText
                    font.pointSize: 14
                    font.bold: true
                }
                Text {
                    id: moreLink
                    property bool expanded: false
                    width: root.width - 40
                    wrapMode: Text.WordWrap
                    color: palette.windowText
                    textFormat: Text.RichText
                    text: qsTr("To help you achieve good results with Pix4D, we have prepared two templates files.")
                          + " <a href=\"toggle\" style=\"color:red\">" + (expanded ? qsTr("less") : qsTr("more")) + "</a>"
                    onLinkActivated: expanded = !expanded
                }
                Text {
                    id: details
                    visible: moreLink.expanded
                    width: root.width - 40
                    wrapMode: Text.WordWrap
                    color: palette.windowText
                    textFormat: Text.RichText
                    text: qsTr("<b>Fast</b> suits datasets with many visual features and a high overlap between the frames: the images are downscaled and the point cloud is lighter, so the processing ends sooner.")
                          + "<br>"
                          + qsTr("<b>Robust</b> suits datasets with fewer visual features or a low overlap: the matching is more robust and the images keep their full resolution, for a denser point cloud.")
                          + "<br>"
                          + qsTr("Read more about processing drone data with photogrammetry software:") + " "
                          + "<a href=\"https://support.pix4d.com/hc/en-us/articles/202557459\">" + qsTr("Pix4D processing") + "</a>"
                    onLinkActivated: function(link) { Qt.openUrlExternally(link) }
                }
            }

            Chapter {
                Layout.fillWidth: true
                visible: root.flight ? root.flight.descriptor.hasLidar : false
                title: qsTr("VarAziv export")
                titleSize: 20

                Text {
                    text: qsTr("Export to Varaziv Connect")
                    color: palette.windowText
                }
                Row {
                    spacing: 10
                    C.TextField {
                        id: lidarFolder
                        width: 400
                    }
                    C.BrowseButton {
                        title: qsTr("Please choose an export directory")
                        pathSelected: root.flight ? root.flight.dir : ""
                        onAccepted: function(folder) { lidarFolder.text = PathCleaner.clean(folder) }
                    }
                    C.Button {
                        id: lidarExport
                        text: qsTr("Export")
                        enabled: lidarFolder.text !== ""
                        onClicked: root.veldramodel.exportLidarData(root.flight, lidarFolder.text)
                    }
                }
            }
        }
    }
}
