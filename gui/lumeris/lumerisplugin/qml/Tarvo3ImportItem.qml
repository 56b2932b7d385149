import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The head of the newer drone model's list page: idle phases and debug files.
ImportItem {
    id: root
    readonly property Tarvo3FlightImporterModel importer: root.model as Tarvo3FlightImporterModel

    C.CheckBox {
        objectName: "listIdle"
        text: qsTr("List idle files")
        checked: root.importer !== null && root.importer.listIdle
        onToggled: if (root.importer) root.importer.listIdle = checked
    }
    C.CheckBox {
        objectName: "importDebug"
        text: qsTr("Import debug files")
        checked: root.importer !== null && root.importer.importDebug
        onToggled: if (root.importer) root.importer.importDebug = checked
    }
}
