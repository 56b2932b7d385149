import QtQuick
import QtQuick.Controls as QQC

// A menu of 200 x 40 items on the window colour.
QQC.Menu {
    id: root
    delegate: QQC.MenuItem {
        id: item
        implicitWidth: 200
        implicitHeight: 40
        background: Rectangle { color: item.highlighted ? palette.highlight : palette.window }
    }
    background: Rectangle {
        implicitWidth: 200
        color: palette.window
        border.color: palette.button
        radius: 2
    }
}
