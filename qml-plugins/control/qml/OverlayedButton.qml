import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Effects 1.0 as E

// One entry of an `OverlayedMenu`: an icon (in the menu's icon colour), and
// an optional pop-up of its content opening to the left.
Item {
    id: root
    property string identifier
    property alias source: icon.source
    property string tooltip
    property Item background
    property bool checked: false
    property int index: 0
    property int rowCount: 1
    default property alias content: popupColumn.data
    readonly property bool hasPopup: popupColumn.children.length > 0
    readonly property alias hovered: hover.hovered
    property Item menu: null
    signal clicked()

    width: menu ? menu.elementWidth : 30
    height: 35
    implicitWidth: icon.width + 15
    implicitHeight: 35
    // Disabled, dimmed once: a light icon at 0.6 still reads at 3:1 on the
    // menu's shade over any picture.
    opacity: enabled ? 1 : 0.6

    Component.onCompleted: if (menu) menu.elementWidth = Math.max(menu.elementWidth, implicitWidth)

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        visible: root.hovered || root.checked
        color: root.menu ? root.menu.iconColor : palette.windowText
        opacity: 0.2
        radius: (root.index === 0 || root.index === root.rowCount - 1) ? width / 2 : 0
    }
    ColorizedIcon {
        id: icon
        anchors.centerIn: parent
        color: root.menu ? root.menu.iconColor : palette.windowText
        width: 20
        height: 20
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: palette.window
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (popup.opened)
                return
            if (root.hasPopup) {
                root.forceActiveFocus()
                popup.open()
            }
            if (root.identifier !== "")
                C.EventsManager.logEvent(root.identifier, "")
            root.clicked()
        }
    }
    QQC.Popup {
        id: popup
        x: -width + 1
        y: -1
        width: popupColumn.implicitWidth + 16
        height: popupColumn.implicitHeight + 16
        padding: 8
        onOpened: if (root.menu) root.menu.current = root
        onClosed: if (root.menu && root.menu.current === root) root.menu.current = null
        background: Item {
            E.Acrylic {
                anchors.fill: parent
                source: root.background
                rect: root.background ? root.mapToItem(root.background, popup.x, popup.y, popup.width, popup.height) : Qt.rect(0, 0, 0, 0)
            }
            // Washed enough that the pop-up's texts and controls, drawn in the
            // palette's colours, read over any picture behind it.
            Rectangle { anchors.fill: parent; color: palette.window; opacity: 0.75 }
            Rectangle { anchors.fill: parent; color: "transparent"; border.color: palette.window }
        }
        contentItem: Column { id: popupColumn }
    }
    ToolTip { target: root; text: root.tooltip }
}
