import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Control 1.0 as C
import Poi 1.0 as Poi
import Lumeris 1.0

// One flight found for import: its tick box, what it is, its import status
// and the buttons to delete, open or import it.
Rectangle {
    id: root
    property FlightDescriptorModel flightDesc
    property T.ButtonGroup group
    property bool debugFilesRequired: false

    readonly property bool imported: flightDesc !== null && flightDesc.imported
    readonly property bool importing: flightDesc !== null && flightDesc.importing
    readonly property bool isNew: !imported && !importing
    readonly property bool flightPhase: flightDesc !== null
        && (flightDesc.phase === FlightDescriptorModel.Flight || flightDesc.phase === FlightDescriptorModel.HandHeld)
    readonly property bool noVideo: flightPhase && !flightDesc.hasVideo
    readonly property bool videoLengthError: flightPhase && !noVideo && flightDesc.duration <= 0
                                             && flightDesc.phase === FlightDescriptorModel.Flight
    readonly property bool debugMissing: debugFilesRequired && flightDesc !== null && flightDesc.debugFileMissing
    readonly property bool highlighted: isNew || noVideo || videoLengthError || debugMissing
    readonly property string statusText: {
        var lines = [imported ? qsTr("Imported") : importing ? qsTr("Importing...") : qsTr("New")]
        if (noVideo)
            lines.push(qsTr("No video"))
        else if (videoLengthError)
            lines.push(qsTr("Video length error"))
        if (debugMissing)
            lines.push(qsTr("Debug files missing"))
        return lines.join("\n")
    }
    readonly property string durationText: {
        if (!flightDesc || !(flightDesc.duration > 0))
            return "[00:00]"
        var total = Math.floor(flightDesc.duration)
        var minutes = String(Math.floor(total / 60))
        var seconds = String(total % 60)
        return "[" + (minutes.length < 2 ? "0" : "") + minutes + ":" + (seconds.length < 2 ? "0" : "") + seconds + "]"
    }
    readonly property string phaseText: !flightDesc ? ""
        : flightDesc.phase === FlightDescriptorModel.Flight ? qsTr("Flight")
        : flightDesc.phase === FlightDescriptorModel.HandHeld ? qsTr("Hand held") : qsTr("Idle")
    readonly property bool hovered: rowHover.hovered && !buttons.hovered

    // Ticked while the flight is selected and not importing (every flight of
    // a fully ticked group is selected, so the group needs no reading here).
    function checkedValue() {
        return root.flightDesc !== null && root.flightDesc.selected && !root.importing
    }

    height: 60
    implicitWidth: 1000
    color: root.hovered ? Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.05)
                        : "transparent"

    HoverHandler { id: rowHover }
    property alias logTooltip: logTooltip
    C.ToolTip {
        id: logTooltip
        target: root
        text: root.flightDesc ? root.flightDesc.log : ""
    }

    // What the flight is, left of its buttons: the columns give up room
    // (the name first, the others down to their least) where the row is
    // narrow, and cut their texts short rather than run under the buttons.
    RowLayout {
        anchors.verticalCenter: parent.verticalCenter
        x: 5
        width: Math.max(0, buttons.x - x - 15)
        spacing: 15
        Item {
            Layout.preferredWidth: 30
            Layout.minimumWidth: 30
            Layout.preferredHeight: 30
            C.CheckBox {
                id: check
                objectName: "check"
                anchors.fill: parent
                visible: root.isNew
                T.ButtonGroup.group: visible ? root.group : null
                checked: root.checkedValue()
                onToggled: {
                    if (root.flightDesc)
                        root.flightDesc.selected = checked && !root.imported
                    checked = Qt.binding(root.checkedValue)
                }
            }
        }
        Image {
            Layout.fillWidth: true
            Layout.maximumWidth: 80
            Layout.preferredWidth: 80
            Layout.minimumWidth: 48
            Layout.preferredHeight: 45
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize: Qt.size(width, height)
            source: root.flightDesc ? Poi.PictureFiles.source(root.flightDesc.thumbnail) : ""
        }
        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 300
            Layout.preferredWidth: 200
            Layout.minimumWidth: 60
            elide: Text.ElideRight
            text: root.flightDesc ? root.flightDesc.flightDisplay : ""
            color: palette.windowText
        }
        Text {
            objectName: "durationCell"
            Layout.fillWidth: true
            Layout.maximumWidth: 60
            Layout.preferredWidth: 60
            Layout.minimumWidth: 50
            elide: Text.ElideRight
            text: root.durationText
            color: palette.windowText
        }
        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 130
            Layout.preferredWidth: 130
            Layout.minimumWidth: 90
            elide: Text.ElideRight
            text: root.flightDesc ? root.flightDesc.date.toLocaleString(Qt.locale(), Locale.ShortFormat) : ""
            color: palette.windowText
        }
        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 80
            Layout.preferredWidth: 80
            Layout.minimumWidth: 60
            elide: Text.ElideRight
            text: root.flightDesc ? root.flightDesc.filesSize : ""
            color: palette.windowText
        }
        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 100
            Layout.preferredWidth: 100
            Layout.minimumWidth: 50
            elide: Text.ElideRight
            text: root.flightDesc ? root.flightDesc.robot : ""
            color: palette.windowText
        }
        Text {
            objectName: "phaseCell"
            Layout.fillWidth: true
            Layout.maximumWidth: 70
            Layout.preferredWidth: 70
            Layout.minimumWidth: 50
            elide: Text.ElideRight
            text: root.phaseText
            color: palette.windowText
        }
        Text {
            objectName: "statusCell"
            Layout.fillWidth: true
            Layout.maximumWidth: 150
            Layout.preferredWidth: 150
            Layout.minimumWidth: 100
            elide: Text.ElideRight
            text: root.statusText
            font.bold: root.highlighted
            color: root.highlighted ? palette.button : palette.windowText
        }
    }

    Row {
        id: buttons
        readonly property bool hovered: buttonsHover.hovered
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        HoverHandler { id: buttonsHover }
        C.CancelableButton {
            objectName: "deleteButton"
            identifier: "flight_descriptor_delegate_delete"
            width: 90
            primary: false
            source: "qrc:/icons/trash.png"
            tooltip: qsTr("Delete this flight")
            onClicked: if (root.flightDesc) root.flightDesc.remove()
        }
        C.Button {
            objectName: "openButton"
            identifier: "flight_descriptor_delegate_open"
            width: 50
            visible: root.imported
            source: "qrc:/icons/open.png"
            tooltip: qsTr("Open this flight")
            onClicked: if (root.flightDesc) root.flightDesc.open()
        }
        C.Button {
            objectName: "importButton"
            identifier: "flight_descriptor_delegate_import"
            width: 50
            visible: !root.imported
            enabled: !root.importing
            source: "qrc:/icons/import2.png"
            tooltip: qsTr("Import this flight to your import folder")
            onClicked: if (root.flightDesc) root.flightDesc.import()
        }
    }
}
