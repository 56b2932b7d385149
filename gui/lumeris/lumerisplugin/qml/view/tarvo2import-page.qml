import QtQuick
import Lumeris 1.0

// The older drone model's flights to import, found in the chosen folders.
ImportListPage {
    id: root
    robotType: DroneSpecType.Tarvo2

    head: Tarvo2ImportItem {
        objectName: "importHead"
        model: root.importer
        group: root.flightList.group
    }
}
