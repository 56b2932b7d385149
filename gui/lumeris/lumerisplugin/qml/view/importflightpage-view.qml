import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Lumeris 1.0

// The Import page: the newer drone model found on the network beside the
// older model's folders, each leading to its list page. A drone that
// becomes ready while the page is shown opens its list page at once.
Item {
    id: root
    property Tarvo2FlightImporterModel importerTarvo2
    property Tarvo3FlightImporterModel importerTarvo3
    property VeldraModel veldramodel
    property alias stack: stack

    function openTarvo3List() {
        stack.push("qrc:/qml/view/tarvo3import-page.qml", {importer: root.importerTarvo3, veldramodel: root.veldramodel},
                   QQC.StackView.Immediate)
    }
    function openTarvo2List() {
        stack.push("qrc:/qml/view/tarvo2import-page.qml", {importer: root.importerTarvo2, veldramodel: root.veldramodel},
                   QQC.StackView.Immediate)
    }
    // The newer model's list page is on top.
    readonly property bool tarvo3ListShown: stack.currentItem !== null && stack.currentItem.importer !== undefined
                                            && stack.currentItem.importer === root.importerTarvo3

    // The importer also reports a change when another drone comes while one
    // is ready: the list page already shown is kept, not stacked again.
    function tryOpenTarvo3Import() {
        if (root.importerTarvo3 && root.importerTarvo3.connected && !root.tarvo3ListShown)
            openTarvo3List()
    }

    Component.onCompleted: tryOpenTarvo3Import()
    Connections {
        target: root.importerTarvo3
        function onConnectedChanged() { root.tryOpenTarvo3Import() }
    }

    Chapter {
        anchors.fill: parent
        anchors.margins: 20
        title: qsTr("Import flights")

        QQC.StackView {
            id: stack
            width: parent.width
            height: root.height - 120
            pushEnter: null
            pushExit: null
            popEnter: null
            popExit: null
            replaceEnter: null
            replaceExit: null
            // The two sources side by side; where the window is too low for
            // them, they scroll.
            initialItem: C.ScrollView {
                id: sources
                objectName: "sources"
                contentWidth: availableWidth
                contentHeight: sourcesRow.height
                clip: true
                Row {
                    id: sourcesRow
                    width: sources.availableWidth
                    spacing: 20
                    Tarvo3ConnectItem {
                        id: tarvo3
                        objectName: "tarvo3Connect"
                        width: sourcesRow.width * 2 / 3 - 20
                        model: root.importerTarvo3
                        veldramodel: root.veldramodel
                        onImportRequested: root.openTarvo3List()
                    }
                    C.VerticalSeparator {
                        height: Math.max(tarvo3.height, tarvo2.height, stack.height - 40)
                    }
                    Tarvo2ConnectItem {
                        id: tarvo2
                        objectName: "tarvo2Connect"
                        width: sourcesRow.width / 3 - 20
                        model: root.importerTarvo2
                        veldramodel: root.veldramodel
                        onImportRequested: root.openTarvo2List()
                    }
                }
            }
        }
    }
}
