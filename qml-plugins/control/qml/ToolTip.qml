import QtQuick
import QtQuick.Controls as QQC

// A tool tip shown after a second while its target is hovered and the text
// is not empty.
QQC.ToolTip {
    id: root
    property Item target: parent
    delay: 1000
    parent: target
    visible: target !== null && target.hovered === true && text !== ""
    width: contentItem ? contentItem.implicitWidth + 20 : implicitWidth
}
