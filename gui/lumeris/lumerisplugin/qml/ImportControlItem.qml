import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// What can be done with the ticked flights: delete, import and delete, or
// import them; shown only while some are ticked.
Row {
    id: root
    property FlightImporterModel importer
    readonly property FlightDescriptorListModel list: importer ? importer.flightToImport : null
    readonly property int selected: list ? list.numberSelected : 0
    property real buttonWidth: 180
    visible: selected > 0
    spacing: 10

    C.CancelableButton {
        objectName: "deleteButton"
        width: root.buttonWidth
        identifier: "flight_descriptor_list_delete"
        defaultText: qsTr("DELETE (") + root.selected + ")"
        tooltip: qsTr("The flights that are selected will be removed")
        primary: false
        onClicked: if (root.list) root.list.remove()
    }
    C.CancelableButton {
        objectName: "moveButton"
        width: root.buttonWidth
        identifier: "flight_descriptor_list_move"
        defaultText: qsTr("IMPORT & DELETE (") + root.selected + ")"
        tooltip: qsTr("The flights that are selected will be moved")
        onClicked: if (root.list) root.list.move()
    }
    C.CancelableButton {
        objectName: "copyButton"
        width: root.buttonWidth
        identifier: "flight_descriptor_list_copy"
        defaultText: qsTr("IMPORT (") + root.selected + ")"
        tooltip: qsTr("The flights that are selected will be copied")
        onClicked: if (root.list) root.list.copy()
    }
}
