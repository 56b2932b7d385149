import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C
import Lumeris 1.0

// The head of an import list page: the page's own controls, then the
// "Refresh" button, which searches the flights again.
Row {
    id: root
    property FlightImporterModel model
    property T.ButtonGroup group
    default property alias content: controls.data
    signal refresh()
    spacing: 20

    onRefresh: if (root.model) root.model.findFlights(true)

    Row {
        id: controls
        anchors.bottom: parent.bottom
        spacing: 20
    }
    C.Button {
        objectName: "refreshButton"
        anchors.bottom: parent.bottom
        identifier: "import_search_flights"
        text: qsTr("Refresh")
        source: "qrc:/icons/refresh.png"
        tooltip: qsTr("Search for flights to import in the selected folders")
        onClicked: root.refresh()
    }
}
