import QtQuick

// A framed panel: the alternate-base colour with a 1-pixel base-colour
// border, its content in a row `contentMargin` inside. `icon` and `title`
// are there for the content to show.
Rectangle {
    id: root
    property url icon
    property string title
    property real contentMargin: 10
    default property alias content: row.data
    readonly property alias row: row
    implicitWidth: 500
    implicitHeight: row.implicitHeight + 2 * contentMargin
    color: palette.alternateBase
    border.width: 1
    border.color: palette.base

    Row {
        id: row
        x: root.contentMargin
        y: root.contentMargin
        width: root.width - 2 * root.contentMargin
        height: root.height - 2 * root.contentMargin
        spacing: 10
    }
}
