import QtQuick
import Control 1.0 as C

// A folder choice: a title, a combo box of candidate folders and a browse
// button whose dialog reports the chosen folder through `accepted`.
Column {
    id: root
    property alias title: titleText.text
    property alias comboItentifier: combo.identifier
    property alias comboTooltip: combo.tooltip
    property alias browseItentifier: browse.identifier
    property alias browseTooltip: browse.tooltip
    property alias folderTitle: browse.title
    property alias model: combo.model
    property alias currentIndex: combo.currentIndex
    property alias pathSelected: browse.pathSelected
    property alias combo: combo
    property alias browseButton: browse
    signal accepted(string folder)
    signal activated(int index)
    spacing: 5

    Text {
        id: titleText
        visible: text !== ""
        font.bold: true
        color: palette.windowText
    }
    Row {
        width: parent.width
        spacing: 10
        C.ComboBox {
            id: combo
            width: parent.width - browse.width - parent.spacing
            displayText: currentIndex >= 0 ? currentText : root.pathSelected
            onActivated: (index) => root.activated(index)
        }
        C.BrowseButton {
            id: browse
            onAccepted: (folder) => {
                console.log("File received")
                root.accepted(folder)
            }
        }
    }
}
