import QtQuick
import Control 1.0 as C
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The Inspections page: every flight of the library, grouped by inspection,
// and a button to open a flight file.
Item {
    id: root
    property VeldraModel veldramodel
    property alias flightList: flightList
    property alias flightDialog: flightDialog

    function openFlightFile(url) {
        if (root.veldramodel)
            root.veldramodel.openFlight(PathCleaner.clean(url))
    }

    Connections {
        target: root.veldramodel
        function onFlightOpened(uid) { openFlightPreview(uid) }
        function onFlightAlreadyOpened(uid) { openFlightPreview(uid) }
    }

    C.FileDialog {
        id: flightDialog
        title: qsTr("Please choose a flight to open")
        nameFilters: [qsTr("Flight (*.ekvo)")]
        defaultSuffix: "ekvo"
        onAccepted: root.openFlightFile(file)
    }

    FlightListView {
        id: flightList
        anchors.fill: parent
        anchors.margins: 20
        identifier: "inspection_view"
        veldramodel: root.veldramodel
        model: root.veldramodel && root.veldramodel.flights ? root.veldramodel.flights.flights : null
        title: Chapter {
            title: qsTr("Inspections")
            buttons: C.Button {
                objectName: "openFlightButton"
                identifier: "inspection_page_open_existing_from_ekvo"
                height: 25
                text: qsTr("Open flight...")
                tooltip: qsTr("Open an existing flight from an .ekvo file")
                onClicked: flightDialog.open()
            }
        }
    }
}
