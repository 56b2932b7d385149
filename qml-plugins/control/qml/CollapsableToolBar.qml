import QtQuick

// A full-width tool bar whose content collapses behind a toggle; the items
// listed in `nonCollapsable` stay visible. The content runs left to right
// and goes on to further rows when the bar is narrower than it, so that
// every item stays inside the bar; the toggle trails at the top right.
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
        Item {
            anchors.fill: parent
            implicitWidth: row.implicitWidth + bar.spacing + toggle.width
            implicitHeight: Math.max(row.implicitHeight, toggle.implicitHeight)
            Flow {
                id: row
                width: Math.max(0, parent.width - bar.spacing - toggle.width)
                spacing: bar.spacing
                onChildrenChanged: root.applyCollapse()
            }
            ToolButton {
                id: toggle
                objectName: "collapseToggle"
                anchors.right: parent.right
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
