import QtQuick

// A breadcrumb of pages; every entry but the last shows its page.
Row {
    id: root
    property var model
    property var lastItem
    spacing: 10

    Repeater {
        model: root.model
        delegate: Row {
            id: entry
            required property var modelData
            required property int index
            readonly property bool last: index === (root.model.length !== undefined ? root.model.length : root.model.count) - 1
            spacing: 10
            ColorizedIcon { source: "qrc:/icons/navigation-next.png"; height: 16; width: 16; anchors.verticalCenter: parent.verticalCenter; color: label.color }
            Text {
                id: label
                text: entry.modelData && entry.modelData.title !== undefined ? entry.modelData.title : ""
                color: entry.last ? palette.windowText : (mouse.containsMouse ? palette.button : palette.text)
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    enabled: !entry.last
                    hoverEnabled: true
                    onClicked: showPage(entry.modelData)
                }
            }
        }
    }
}
