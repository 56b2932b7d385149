import QtQuick
import Lumeris 1.0

// The head of the older drone model's list page: its log and video folders.
ImportItem {
    id: root
    readonly property Tarvo2FlightImporterModel importer: root.model as Tarvo2FlightImporterModel
    property alias folders: folders

    Tarvo2Folders {
        id: folders
        width: 500
        model: root.importer
    }
}
