import QtQuick
import Control 1.0 as C

// A labelled colour of the map tree: the title and a 34 x 16 colour box.
TreeElement {
    id: root
    property alias color: box.color

    C.ColorBox {
        id: box
        objectName: "treeColorBox"
        width: 34
        height: 16
        anchors.verticalCenter: parent.verticalCenter
    }
}
