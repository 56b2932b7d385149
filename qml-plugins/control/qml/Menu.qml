import QtQuick
import QtQuick.Controls as QQC

// A menu of 200 x 40 items on the window colour.
QQC.Menu {
    id: root
    // The palette of the item the menu belongs to: a pop-up's items may keep
    // the style's colours (black text) where their window marks none.
    readonly property var colors: parent ? parent.palette : palette
    delegate: QQC.MenuItem {
        id: item
        implicitWidth: 200
        implicitHeight: 40
        contentItem: Text {
            leftPadding: item.checkable && item.indicator ? item.indicator.width + item.spacing : 0
            text: item.text
            font: item.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: item.highlighted ? root.colors.highlightedText : root.colors.windowText
        }
        background: Rectangle { color: item.highlighted ? root.colors.highlight : root.colors.window }
    }
    background: Rectangle {
        implicitWidth: 200
        color: root.colors.window
        border.color: root.colors.button
        radius: 2
    }
}
