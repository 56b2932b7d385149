import QtQuick

// Opens a menu of its content where the right button clicks.
MouseArea {
    id: root
    default property alias content: menu.contentData
    signal opened(real x, real y)
    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: (mouse) => {
        root.opened(mouse.x, mouse.y)
        menu.popup(root, mouse.x, mouse.y)
    }
    Menu { id: menu }
}
