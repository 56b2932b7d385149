import QtQuick
import QtQuick.Controls as QQC
import Effects 1.0 as E

// The editor of one annotation in a pop-up over a frosted copy of `source`.
QQC.Popup {
    id: root
    property alias source: backdrop.source
    property alias annotation: editor.annotation

    padding: 0
    background: null

    contentItem: Item {
        id: content
        implicitWidth: column.implicitWidth + 2
        implicitHeight: column.implicitHeight + 2
        E.Acrylic {
            id: backdrop
            anchors.fill: parent
            rect: source && root.opened ? content.mapToItem(source, 0, 0, content.width, content.height)
                                        : Qt.rect(0, 0, content.width, content.height)
        }
        Column {
            id: column
            x: 1
            y: 1
            AnnotationEditor {
                id: editor
                implicitWidth: 200
                width: 200
            }
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: palette.window
        }
    }
}
