import QtQuick
import Lumeris 1.0

// The newer drone model's flights to import. Goes back to the connection
// page when the drone goes; shows an opened flight's preview.
ImportListPage {
    id: root
    readonly property Tarvo3FlightImporterModel importer3: root.importer as Tarvo3FlightImporterModel
    robotType: DroneSpecType.Tarvo3
    debugFilesRequired: root.importer !== null && root.importer.importDebug

    Connections {
        target: root.importer
        function onConnectedChanged() {
            if (!root.importer.connected)
                root.back()
        }
    }
    Connections {
        target: root.veldramodel
        function onFlightOpened(uid) { openFlightPreview(uid) }
        function onFlightAlreadyOpened(uid) { openFlightPreview(uid) }
    }

    head: Tarvo3ImportItem {
        objectName: "importHead"
        model: root.importer
        group: root.flightList.group
    }
}
