import QtQuick
import Control 1.0 as C

// A titled section: a header row of the `extra` items, the title (32 pt,
// bold, upper-case; hidden when empty) or the `titleItem` in its place, and
// the `buttons`; the default content goes in a column below.
Column {
    id: root
    property string title
    property real titleSize: 32
    property Item titleItem: null
    property alias extra: extraRow.data
    property alias buttons: buttonsRow.data
    default property alias content: body.data
    readonly property alias header: header
    readonly property alias body: body
    spacing: 10

    onTitleItemChanged: if (titleItem) titleItem.parent = titleSlot

    Row {
        id: header
        spacing: 10
        // From what the header holds, never from its children's visibility,
        // which reads false while the chapter itself is hidden.
        visible: extraRow.children.length > 0 || root.titleItem !== null || root.title !== ""
                 || buttonsRow.children.length > 0

        Row {
            id: extraRow
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: titleText
            objectName: "chapterTitle"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.titleItem === null && root.title !== ""
            text: root.title
            color: palette.windowText
            font.pointSize: root.titleSize
            font.bold: true
            font.capitalization: Font.AllUppercase
        }
        Item {
            id: titleSlot
            anchors.verticalCenter: parent.verticalCenter
            visible: root.titleItem !== null
            implicitWidth: root.titleItem ? root.titleItem.width : 0
            implicitHeight: root.titleItem ? root.titleItem.height : 0
        }
        Row {
            id: buttonsRow
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Column {
        id: body
        width: root.width
        spacing: 10
    }
}
