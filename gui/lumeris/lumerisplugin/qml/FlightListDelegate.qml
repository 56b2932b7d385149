import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Poi 1.0 as Poi
import Lumeris 1.0
import "FlightFormat.js" as Format

// One flight of the inspections list: picture, names, date and size, content
// tags, the map button and the folder and delete buttons. A click opens the
// flight; the delete button stays off while the flight is open.
Item {
    id: root
    property FlightDescriptorModel flightDesc
    property VeldraModel veldramodel
    property ExplorerLauncher launcher: ExplorerLauncher {}
    property real radius: 10
    readonly property bool hovered: hover.hovered
    property alias deleteTooltip: deleteTooltip
    readonly property alias explorerMessage: explorerMessage
    // Bumped whenever the set of open flights changes, so that `isOpen` is asked again.
    property int openFlightsRevision: 0
    readonly property bool flightOpen: {
        root.openFlightsRevision
        return root.veldramodel !== null && root.flightDesc !== null && root.veldramodel.isOpen(root.flightDesc)
    }

    function openExplorerHere() {
        if (root.flightDesc)
            root.launcher.openExplorer(root.flightDesc.rootPath)
    }

    height: 100
    implicitWidth: 900

    HoverHandler { id: hover }
    Connections {
        target: root.veldramodel && root.veldramodel.flightsOpened ? root.veldramodel.flightsOpened.model : null
        function onRowsInserted() { root.openFlightsRevision++ }
        function onRowsRemoved() { root.openFlightsRevision++ }
        function onModelReset() { root.openFlightsRevision++ }
    }

    Box {
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        color: palette.windowText
        opacity: root.hovered ? 0.1 : 0
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.flightDesc) root.flightDesc.open()
    }
    C.ContextMenu {
        C.ContextItem {
            text: qsTr("Open explorer here")
            onTriggered: root.openExplorerHere()
        }
    }
    // Said over the row when nothing on the computer can show the folder.
    QQC.ToolTip {
        id: explorerMessage
        objectName: "explorerMessage"
        x: root.width - width - 10
        // A long path wraps.
        width: Math.min(implicitWidth, root.width / 2)
        timeout: 8000
    }
    Connections {
        target: root.launcher
        function onFailed(path) { explorerMessage.show(qsTr("No file manager was found to open %1").arg(path)) }
    }

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 15

        Image {
            id: thumbnail
            objectName: "thumbnail"
            height: parent.height
            width: height * 16 / 9
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
            source: root.flightDesc ? Poi.PictureFiles.source(root.flightDesc.thumbnail) : ""
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: durationText.implicitWidth + 8
                height: durationText.implicitHeight + 4
                color: palette.window
                opacity: 0.8
            }
            Text {
                id: durationText
                objectName: "duration"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 2
                text: root.flightDesc ? Format.duration(root.flightDesc.duration) : ""
                color: palette.windowText
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: 90
            spacing: 2
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                fillMode: Image.PreserveAspectFit
                source: root.flightDesc && root.flightDesc.robotType === "Tarvo 3" ? "qrc:/images/tarvo3.png"
                                                                                  : "qrc:/images/tarvo2.png"
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: root.flightDesc ? root.flightDesc.robot : ""
                font.bold: true
                color: palette.windowText
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Row {
                spacing: 8
                Text {
                    objectName: "flightTitle"
                    // The drone's flight count leads, when it is known.
                    text: !root.flightDesc ? ""
                          : (root.flightDesc.flightCount >= 0 ? root.flightDesc.flightCount + "-" : "") + root.flightDesc.flightName
                    font.pointSize: 14
                    font.bold: true
                    color: palette.windowText
                }
                Text {
                    anchors.baseline: parent.children[0].baseline
                    text: root.flightDesc ? "[" + root.flightDesc.flightNumber + "]" : ""
                    color: palette.windowText
                }
            }
            Row {
                spacing: 6
                Text {
                    objectName: "date"
                    text: root.flightDesc ? Format.date(root.flightDesc.date, Qt.locale()) : ""
                    color: palette.windowText
                }
                Text { text: "|"; color: palette.windowText }
                Text {
                    text: root.flightDesc ? root.flightDesc.filesSize : ""
                    font.bold: true
                    color: palette.windowText
                }
            }
            Row {
                spacing: 20
                Text {
                    textFormat: Text.StyledText
                    text: qsTr("Inspection: ") + "<b>" + (root.flightDesc ? root.flightDesc.inspectionName : "") + "</b>"
                    color: palette.windowText
                }
                Text {
                    text: qsTr("Path: ") + (root.flightDesc ? root.flightDesc.rootPath : "")
                    color: palette.windowText
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 10
        FlightTags {
            flightDesc: root.flightDesc
        }
        MapButton {
            objectName: "mapButton"
            identifier: "flight_list_map"
            descriptor: root.flightDesc
            veldramodel: root.veldramodel
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 10
        C.Button {
            objectName: "explorerButton"
            identifier: "flight_delegate_open_explorer"
            flat: true
            width: 34
            source: "qrc:/icons/open-folder.png"
            tooltip: qsTr("Open explorer here")
            visible: root.hovered
            onClicked: root.openExplorerHere()
        }
        Item {
            id: deleteArea
            objectName: "deleteArea"
            readonly property bool hovered: deleteHover.hovered
            width: deleteButton.width
            height: deleteButton.height
            HoverHandler { id: deleteHover }
            C.CancelableButton {
                id: deleteButton
                objectName: "deleteButton"
                width: 100
                defaultText: qsTr("delete")
                primary: false
                enabled: !root.flightOpen
                onClicked: if (root.flightDesc) root.flightDesc.remove()
            }
            C.ToolTip {
                id: deleteTooltip
                target: deleteArea
                // Says what the delete removes, before it is confirmed.
                text: root.flightOpen ? qsTr("The flight is currently opened and cannot be removed. Please close it first")
                                      : root.flightDesc ? root.flightDesc.removalText : qsTr("Remove the flight")
            }
        }
    }
}
