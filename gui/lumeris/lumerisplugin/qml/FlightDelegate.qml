import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Poi 1.0 as Poi
import Lumeris 1.0
import "FlightFormat.js" as Format

// One flight as a tile: picture with its duration, names, date and size, the
// inspection, a link to the flight's folder, the content tags and the map
// button. A click opens the flight.
Rectangle {
    id: root
    property FlightDescriptorModel flightDesc
    property VeldraModel veldramodel
    property ExplorerLauncher launcher: ExplorerLauncher {}
    readonly property bool hovered: hover.hovered
    // The message said when nothing can show the folder; null until then.
    readonly property alias explorerMessage: explorerMessageLoader.item

    function openExplorerHere() {
        if (root.flightDesc)
            root.launcher.openExplorer(root.flightDesc.rootPath)
    }

    width: 600
    height: 200
    radius: 5
    color: palette.base
    border.width: root.hovered ? 2 : 1
    border.color: palette.windowText
    clip: true

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.flightDesc) root.flightDesc.open()
    }
    // Made while hovered only, as the tags' tool tips.
    Loader {
        active: root.hovered
        sourceComponent: Item {
            C.ToolTip {
                target: root
                delay: 1000
                text: root.flightDesc ? root.flightDesc.rootPath : ""
            }
        }
    }

    Image {
        id: thumbnail
        x: root.border.width
        y: root.border.width
        width: 250
        height: root.height - 2 * root.border.width
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize: Qt.size(width, Math.max(1, height))
        source: root.flightDesc ? Poi.PictureFiles.source(root.flightDesc.thumbnail) : ""
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 5
            width: durationText.implicitWidth + 10
            height: durationText.implicitHeight + 4
            radius: 3
            color: palette.window
            opacity: 0.8
        }
        Text {
            id: durationText
            objectName: "duration"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 10
            anchors.bottomMargin: 7
            text: root.flightDesc ? Format.duration(root.flightDesc.duration) : ""
            color: palette.windowText
        }
    }

    Column {
        anchors.left: thumbnail.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 6
        Row {
            width: parent.width
            spacing: 8
            Text {
                id: nameText
                objectName: "flightTitle"
                width: Math.min(implicitWidth, parent.width - numberText.width - 8)
                // The drone's flight count leads, when it is known.
                text: !root.flightDesc ? ""
                      : (root.flightDesc.flightCount >= 0 ? root.flightDesc.flightCount + "-" : "") + root.flightDesc.flightName
                font.pointSize: 14
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: palette.windowText
            }
            Text {
                id: numberText
                anchors.baseline: nameText.baseline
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
                color: palette.windowText
            }
        }
        Text {
            objectName: "inspection"
            width: parent.width
            elide: Text.ElideRight
            text: qsTr("Inspection: ") + (root.flightDesc && root.flightDesc.inspectionName !== ""
                                          ? root.flightDesc.inspectionName : " - ")
            color: palette.windowText
        }
        Item {
            id: link
            objectName: "explorerLink"
            width: linkLabel.width
            height: 20
            HoverHandler { id: linkHover; cursorShape: Qt.PointingHandCursor }
            C.IconLabel {
                id: linkLabel
                height: 20
                source: "qrc:/icons/open-folder.png"
                text: qsTr("Open in file explorer")
                font.underline: linkHover.hovered
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.openExplorerHere()
            }
            // Said where the user clicked when nothing on the computer can
            // show the folder.
            // Made on the first failure only: a grid holds many tiles, and a
            // tool tip is a pop-up of its own.
            Loader {
                id: explorerMessageLoader
                active: false
                sourceComponent: QQC.ToolTip {
                    objectName: "explorerMessage"
                    parent: link
                    // A long path wraps inside the tile.
                    width: Math.min(implicitWidth, root.width - 280)
                    timeout: 8000
                }
            }
            Connections {
                target: root.launcher
                function onFailed(path) {
                    explorerMessageLoader.active = true
                    explorerMessageLoader.item.show(qsTr("No file manager was found to open %1").arg(path))
                }
            }
        }
        Row {
            spacing: 10
            FlightTags {
                flightDesc: root.flightDesc
                handHeldTooltip: qsTr("Hand held flight")
            }
            // The map button is made only where mapping can run (it shows
            // nowhere else), and shows as the button itself would.
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.veldramodel !== null && root.veldramodel.mappingEnvSate === EnvForMapping.Ready
                visible: item !== null && item.mappable
                sourceComponent: MapButton {
                    objectName: "mapButton"
                    identifier: "flight_delegate_map"
                    descriptor: root.flightDesc
                    veldramodel: root.veldramodel
                }
            }
        }
    }
}
