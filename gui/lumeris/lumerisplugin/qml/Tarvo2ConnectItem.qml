import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The older drone model's source: its log and video folders, and the button
// to its list page, enabled once flights of that model were found.
Column {
    id: root
    property Tarvo2FlightImporterModel model
    property VeldraModel veldramodel
    property alias logsEmpty: folders.logsEmpty
    property alias videosEmpty: folders.videosEmpty
    property alias logPathSelected: folders.logPathSelected
    property alias videoPathSelected: folders.videoPathSelected
    property alias folders: folders
    signal importRequested()
    spacing: 20

    Text {
        text: qsTr("TARVO 2")
        font.pointSize: 24
        font.bold: true
        color: palette.windowText
    }
    Text {
        width: parent.width
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
        text: qsTr("Connect <b>Tarvo 2</b> to your computer")
        color: palette.windowText
    }
    C.Separator {
        width: parent.width
        text: qsTr("OR")
    }
    Text {
        text: qsTr("Select files from your PC manually")
        color: palette.windowText
    }
    Tarvo2Folders {
        id: folders
        width: parent.width
        model: root.model
    }
    C.Button {
        objectName: "importButton"
        text: qsTr("Import Flights")
        source: "qrc:/icons/import-file.png"
        enabled: root.model !== null && root.model.flightToImport.hasTarvo2Flights
        onClicked: root.importRequested()
    }
}
