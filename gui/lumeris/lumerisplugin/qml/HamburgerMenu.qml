import QtQuick
import Control 1.0 as C

// The 34 x 34 button that collapses and expands the navigation bar.
Item {
    id: root
    signal clicked()
    readonly property bool hovered: hover.hovered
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
    // Made while hovered only: a tool tip is a pop-up of its own.
    Loader {
        active: root.hovered
        sourceComponent: Item {
            C.ToolTip { objectName: "hamburgerToolTip"; target: root; text: qsTr("Collapse/Expand menu") }
        }
    }
}
