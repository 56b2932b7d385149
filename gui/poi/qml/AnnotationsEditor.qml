import QtQuick
import Panel 1.0 as P

// One editor per annotation of a picture.
P.Section {
    id: root
    property QtObject model

    title: qsTr("Annotations")

    Column {
        width: parent.width
        spacing: 1
        Repeater {
            model: root.model
            delegate: AnnotationEditor {
                width: parent ? parent.width : 0
                annotation: model.annotation
            }
        }
    }
}
