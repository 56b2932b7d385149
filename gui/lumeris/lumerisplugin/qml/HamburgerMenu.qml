import QtQuick
import Control 1.0 as C

// The 34 x 34 button that collapses and expands the navigation bar.
Item {
    id: root
    signal clicked()
    width: 34
    height: 34

    C.ColorizedIcon {
        anchors.centerIn: parent
        width: 24
        height: 24
        source: "qrc:/icons/hamburger.png"
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.clicked() }
    C.ToolTip { target: root; text: qsTr("Collapse/Expand menu") }
}
