import QtQuick
import Control 1.0 as C

// A small flat button that copies `copy` to the clipboard.
Button {
    id: root
    property string copy
    primary: false
    flat: true
    height: 20
    implicitHeight: 20
    width: 20
    implicitWidth: 20
    borderWidth: 0
    iconHeight: 16
    source: "qrc:/icons/copy.png"
    onClicked: clipboard.copy(root.copy)
    C.Clipboard { id: clipboard }
}
