import QtQuick
import Control 1.0 as C
import Panel 1.0 as P
import Poi 1.0 as Poi
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The flight's points of interest, one row each: name, visibility, tags,
// criticality and comment (edited in place while the row has the focus),
// and a strip of the point's snapshots and 3D views.
Item {
    id: root
    property var flight: null
    property string exportFolder: flight ? flight.dir : ""
    readonly property alias list: list
    readonly property alias exportDialog: exportDialog

    // The name of a criticality level.
    function criticalityName(level) {
        switch (level) {
        case 0: return qsTr("None")
        case 1: return qsTr("Low")
        case 2: return qsTr("Medium")
        case 3: return qsTr("High")
        case 4: return qsTr("Critical")
        default: return qsTr("Undef")
        }
    }

    C.FolderDialog {
        id: exportDialog
        title: qsTr("Please choose an export directory")
        folder: PathCleaner.fileUrl(root.exportFolder)
        onAccepted: {
            root.exportFolder = PathCleaner.clean(folder)
            root.flight.exportPointsOfInterest(root.exportFolder)
        }
    }

    // Wheel events the list leaves at its ends stop here.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: function(wheel) { wheel.accepted = true }

        C.ListView {
            id: list
            anchors.fill: parent
            clip: true
            spacing: 10
            model: root.flight ? root.flight.pois.proxy : null
            header: P.Button {
                width: list.width
                visible: list.count > 0
                height: visible ? implicitHeight : 0
                title: qsTr("Export all Points of Interest")
                text: qsTr("Export")
                onClicked: exportDialog.open()
            }
            delegate: FocusScope {
                id: row
                required property string uid
                required property int index
                readonly property var poi: root.flight ? root.flight.createPointOfInterest(uid, row) : null
                readonly property bool editMode: activeFocus
                width: list.width
                height: content.implicitHeight + 10
                objectName: "poiRow" + index

                TapHandler {
                    onPressedChanged: if (pressed) row.forceActiveFocus()
                }

                Column {
                    id: content
                    width: parent.width
                    spacing: 6

                    Chapter {
                        width: parent.width
                        title: row.poi ? row.poi.name : ""
                        titleSize: 16
                        extra: [
                            C.CheckBox {
                                objectName: "poiEnabled"
                                implicitWidth: implicitHeight
                                checked: row.poi ? row.poi.enabled : false
                                tooltip: qsTr("Show / Hide the POI on the 3d view.")
                                onToggled: if (row.poi) row.poi.enabled = checked
                            }
                        ]

                        Poi.TagList {
                            objectName: "poiTags"
                            visible: !row.editMode
                            width: content.width
                            poi: row.poi
                        }
                        Text {
                            objectName: "poiCriticality"
                            visible: !row.editMode
                            color: palette.windowText
                            textFormat: Text.StyledText
                            text: qsTr("Criticality:") + " <b>" + root.criticalityName(row.poi ? row.poi.criticality : -1) + "</b>"
                        }
                        Text {
                            objectName: "poiComment"
                            visible: !row.editMode
                            width: content.width
                            wrapMode: Text.WordWrap
                            color: palette.windowText
                            font.pixelSize: 16
                            text: row.poi ? row.poi.comment : ""
                        }
                        Loader {
                            objectName: "poiEditor"
                            active: row.editMode
                            visible: active
                            width: content.width
                            sourceComponent: Poi.PointOfInterestPanel {
                                poi: row.poi
                                scrollable: false
                            }
                        }
                    }

                    ListView {
                        id: strip
                        objectName: "poiStrip"
                        width: parent.width
                        height: 75
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: row.poi ? row.poi.snapshots.proxy : null
                        delegate: Row {
                            id: snapshotRow
                            required property var modelData
                            required property string tile
                            height: strip.height
                            spacing: 6

                            Item {
                                height: parent.height
                                width: height * 16 / 9
                                Image {
                                    id: tileImage
                                    objectName: "snapshotTile"
                                    anchors.fill: parent
                                    asynchronous: true
                                    fillMode: Image.PreserveAspectFit
                                    // Asked for only when there is a picture to
                                    // show: its arrival renews the row's tile id.
                                    source: snapshotRow.modelData !== null && snapshotRow.modelData.pictureShown
                                            ? "image://snapshot/" + snapshotRow.tile : ""
                                }
                                // Only while the picture may still come.
                                C.BusyIndicator {
                                    id: snapshotBusy
                                    objectName: "snapshotBusy"
                                    anchors.centerIn: parent
                                    height: parent.height / 2
                                    width: height
                                    running: tileImage.status === Image.Loading
                                             || (tileImage.status !== Image.Ready && snapshotRow.modelData !== null
                                                 && snapshotRow.modelData.pictureAwaited)
                                    visible: running
                                }
                                // Once it will not come, or why it is not shown.
                                Text {
                                    objectName: "snapshotNoPicture"
                                    anchors.centerIn: parent
                                    width: parent.width - 4
                                    visible: tileImage.status !== Image.Ready && !snapshotBusy.running
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.WordWrap
                                    text: snapshotRow.modelData !== null && snapshotRow.modelData.pictureNote !== ""
                                          ? snapshotRow.modelData.pictureNote : qsTr("No picture")
                                    color: palette.windowText
                                    font.pixelSize: 10
                                }
                            }
                            Repeater {
                                model: snapshotRow.modelData ? snapshotRow.modelData.contextPictures : []
                                delegate: Item {
                                    id: picture
                                    required property string modelData
                                    height: snapshotRow.height
                                    width: height * 16 / 9
                                    Image {
                                        objectName: "contextPicture"
                                        anchors.fill: parent
                                        asynchronous: true
                                        fillMode: Image.PreserveAspectCrop
                                        clip: true
                                        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
                                        source: Poi.PictureFiles.source(picture.modelData)
                                    }
                                    HoverHandler { id: pictureHover }
                                    C.Button {
                                        objectName: "removePicture"
                                        anchors.top: parent.top
                                        anchors.right: parent.right
                                        width: 28
                                        height: 28
                                        visible: pictureHover.hovered
                                        identifier: "poi_list_panel_remove"
                                        source: "qrc:/poi/icons/trash.png"
                                        onClicked: root.flight.removeScreenshot3d(picture.modelData)
                                    }
                                }
                            }
                        }
                        footer: Item {
                            width: add3d.visible ? strip.height * 16 / 9 + 6 : 0
                            height: strip.height
                            C.Button {
                                id: add3d
                                objectName: "add3dView"
                                x: 6
                                width: strip.height * 16 / 9
                                height: strip.height
                                visible: root.flight ? root.flight.map.hasMap : false
                                primary: false
                                text: qsTr("Add 3d View")
                                source: "qrc:/icons/block.png"
                                tooltip: qsTr("Create an new picture from the 3d view")
                                onClicked: root.flight.screenshot3d(row.poi)
                            }
                        }
                    }
                }
            }
        }
    }
}
