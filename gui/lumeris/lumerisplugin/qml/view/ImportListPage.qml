import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// What the two import list pages share: a back button, the page's head, the
// list of found flights of one drone model, the destination folder and the
// actions on the ticked flights.
Item {
    id: root
    property FlightImporterModel importer
    property VeldraModel veldramodel
    property int robotType: DroneSpecType.Unknown
    property bool debugFilesRequired: false
    property alias head: headHolder.data
    property alias flightList: flightList
    property alias destination: destination
    property alias controlItem: controlItem

    function back() {
        if (QQC.StackView.view)
            QQC.StackView.view.pop()
    }

    function destinationChosen(path) {
        if (root.importer)
            root.importer.importPathBrowsed(path)
    }

    Component.onCompleted: {
        if (root.importer)
            root.importer.flightToImport.robotType = root.robotType
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        C.Button {
            objectName: "backButton"
            primary: false
            flat: true
            width: 40
            source: "qrc:/icons/left-arrow.png"
            onClicked: root.back()
        }
        Item {
            id: headHolder
            width: parent.width
            height: childrenRect.height
        }
        FlightDescriptorListView {
            id: flightList
            width: parent.width
            model: root.importer ? root.importer.flightToImport : null
            veldramodel: root.veldramodel
            debugFilesRequired: root.debugFilesRequired
        }
        // The destination and the actions on the ticked flights: on one row
        // where they fit (the destination narrower, down to 300), else the
        // actions under it.
        Flow {
            width: parent.width
            spacing: 20
            ComboBrowser {
                id: destination
                objectName: "destinationBrowser"
                width: Math.max(300, Math.min(500, parent.width - controlItem.width - parent.spacing))
                title: qsTr("Destination")
                comboItentifier: "import_destination_combo"
                comboTooltip: qsTr("Select the folder where to import flights")
                browseItentifier: "import_browse_destination"
                browseTooltip: qsTr("Browse the folder where to import flights")
                folderTitle: qsTr("Please choose an import path")
                model: root.importer ? root.importer.importPaths : []
                currentIndex: root.importer && root.importer.importPaths.length > 0 ? 0 : -1
                pathSelected: root.importer ? root.importer.importPath : ""
                onActivated: (index) => {
                    if (root.importer && index >= 0 && index < root.importer.importPaths.length)
                        root.destinationChosen(root.importer.importPaths[index])
                }
                onAccepted: (folder) => root.destinationChosen(PathCleaner.clean(folder))
            }
            // Level with the destination's field.
            Item {
                width: controlItem.width
                height: destination.height
                ImportControlItem {
                    id: controlItem
                    anchors.bottom: parent.bottom
                    importer: root.importer
                }
            }
        }
    }
}
