import QtQuick

// The annotations of a snapshot picture.
Item {
    id: root
    property QtObject picture

    implicitWidth: 300
    implicitHeight: editor.implicitHeight

    AnnotationsEditor {
        id: editor
        width: root.width
        model: root.picture ? root.picture.annotations : null
    }
}
