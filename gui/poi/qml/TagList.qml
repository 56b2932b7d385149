import QtQuick

// The tags of a point of interest, flowing; each one removes itself from the
// point in edition.
Item {
    id: root
    property QtObject poi
    property bool edition: false

    implicitWidth: flow.implicitWidth
    implicitHeight: flow.implicitHeight

    Flow {
        id: flow
        width: root.width
        spacing: 5
        Repeater {
            model: root.poi ? root.poi.tags : []
            delegate: Tag {
                required property string modelData
                text: modelData
                color: "red"
                textColor: "white"
                edition: root.edition
                onRemove: if (root.poi) root.poi.removeTag(modelData)
            }
        }
    }
}
