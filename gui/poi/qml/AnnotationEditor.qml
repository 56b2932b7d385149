import QtQuick
import Control 1.0 as C

// The text of an annotation, written back as it is typed, and a button that
// deletes the annotation.
Item {
    id: root
    property QtObject annotation

    implicitWidth: parent ? parent.width : 0
    implicitHeight: row.implicitHeight + 10

    Row {
        id: row
        x: 5
        y: 5
        width: root.width - 10
        spacing: 5
        C.TextField {
            id: field
            objectName: "annotationText"
            width: row.width - remove.width - row.spacing
            backgroundOpacity: 0
            text: root.annotation ? root.annotation.text : ""
            onTextChanged: if (root.annotation && root.annotation.text !== text) root.annotation.text = text
        }
        C.Button {
            id: remove
            identifier: "annotation_remove_poi"
            width: 34
            source: "qrc:/poi/icons/trash.png"
            tooltip: qsTr("Delete this annotation")
            onClicked: if (root.annotation) root.annotation.remove()
        }
    }
}
