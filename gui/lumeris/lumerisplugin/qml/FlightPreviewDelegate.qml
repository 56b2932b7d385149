import QtQuick
import Control 1.0 as C
import Poi 1.0 as Poi
import Lumeris 1.0

// The opened flight on its summary: thumbnail, editable name and number,
// date and duration, with "Open", the mapping button and the report.
Item {
    id: root
    property FlightModel flight: null
    property VeldraModel veldramodel: null
    readonly property FlightDescriptorModel descriptor: flight ? flight.descriptor : null
    signal clicked()

    implicitWidth: 500
    implicitHeight: 95

    function durationText(seconds) {
        var whole = Math.max(0, Math.floor(seconds))
        var minutes = Math.floor(whole / 60)
        var rest = whole % 60
        return (minutes < 10 ? "0" : "") + minutes + ":" + (rest < 10 ? "0" : "") + rest
    }

    Rectangle {
        id: mark
        width: 10
        height: parent.height
        color: "#f7af00"
    }
    Image {
        id: thumbnail
        objectName: "thumbnail"
        x: mark.width + 10
        y: (parent.height - height) / 2
        width: 75
        height: 75
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize: Qt.size(width, height)
        source: root.descriptor ? Poi.PictureFiles.source(root.descriptor.thumbnail) : ""
    }
    Column {
        x: thumbnail.x + thumbnail.width + 10
        width: root.width - x - buttons.width - 10
        spacing: 2
        C.EditableText {
            objectName: "flightName"
            width: parent.width
            height: 28
            text: root.descriptor ? root.descriptor.flightName : ""
            font.pixelSize: 20
            font.bold: true
            onTextEdited: function(newText) { root.descriptor.flightName = newText }
        }
        C.EditableNumber {
            objectName: "flightNumber"
            width: 80
            height: 22
            value: root.descriptor ? root.descriptor.flightNumber : 0
            onNumberEdited: function(number) { root.descriptor.flightNumber = number }
        }
        Text {
            objectName: "flightDate"
            text: root.descriptor ? root.descriptor.date.toLocaleDateString(Qt.locale(), Locale.ShortFormat) : ""
            color: palette.windowText
        }
        Text {
            objectName: "flightDuration"
            text: root.descriptor ? root.durationText(root.descriptor.duration) : ""
            color: palette.windowText
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        C.Button {
            objectName: "openFlight"
            text: qsTr("Open")
            tooltip: qsTr("Open the flight")
            onClicked: root.clicked()
        }
        MapButton {
            objectName: "mapFlight"
            identifier: "flight_preview_map"
            descriptor: root.descriptor
            veldramodel: root.veldramodel
        }
        C.Button {
            objectName: "reportButton"
            identifier: "generate_report"
            width: 34
            flat: true
            source: "qrc:/icons/export-report.png"
            tooltip: qsTr("Export a flight report...")
            onClicked: reportDialog.open()
        }
    }
    ReportDialog {
        id: reportDialog
        objectName: "reportDialog"
        flight: root.flight
    }
}
