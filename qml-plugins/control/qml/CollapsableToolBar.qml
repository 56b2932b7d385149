import QtQuick
import QtQuick.Layouts

// A full-width tool bar whose content collapses behind a toggle; the items
// listed in `nonCollapsable` stay visible.
Item {
    id: root
    property bool collapsed: false
    property var nonCollapsable: []
    default property alias content: row.data
    implicitHeight: bar.implicitHeight
    width: parent ? parent.width : implicitWidth

    ToolBar {
        id: bar
        anchors.fill: parent
        RowLayout {
            anchors.fill: parent
            RowLayout {
                id: row
                onChildrenChanged: root.applyCollapse()
            }
            // The rest of the width, so that the toggle trails.
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "collapseToggle"
                icon.source: "qrc:/icons/two-arrow-left.png"
                implicitWidth: 15
                rotation: root.collapsed ? 0 : 180
                onClicked: root.collapsed = !root.collapsed
            }
        }
    }
    function applyCollapse() {
        for (var i = 0; i < row.children.length; ++i) {
            var item = row.children[i]
            item.visible = !collapsed || nonCollapsable.indexOf(item) >= 0
        }
    }
    onCollapsedChanged: applyCollapse()
}
