import QtQuick
import Control 1.0 as C

// A titled button row.
PanelRow {
    id: root
    property alias text: button.text
    property alias source: button.source
    property alias identifier: button.identifier
    signal clicked()
    C.Button { id: button; onClicked: root.clicked() }
}
