import QtQuick
import Control 1.0 as C

// A titled button: `text` on the button, `title` beside it; checkable when
// `checkable`.
Item {
    id: root
    property alias title: row.title
    property alias text: button.text
    property alias identifier: button.identifier
    property alias checkable: button.checkable
    property alias checked: button.checked
    signal clicked()
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: parent ? parent.width : implicitWidth

    PanelRow {
        id: row
        anchors.fill: parent
        C.Button { id: button; onClicked: root.clicked() }
    }
}
