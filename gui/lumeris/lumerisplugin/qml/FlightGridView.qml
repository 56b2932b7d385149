import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The flights of a list model as tiles, as many columns as `minTileWidth`
// allows (at least one). The header holds `extraHeader`, then `title` with
// the sort selector at its bottom right.
Item {
    id: root
    property FlightDescriptorListModel model
    property VeldraModel veldramodel
    property string identifier
    property bool groupByInspection: true
    property list<Item> extraHeader
    property list<Item> title
    property bool ready: false
    property var proxy: root.model ? root.model.proxy : null
    property real minTileWidth: 600
    readonly property int columns: Math.max(1, Math.floor(width / minTileWidth))
    readonly property real tileWidth: width / columns
    property alias hseader: grid.headerItem
    property alias gridView: grid
    property alias sortItem: sorter
    signal openFlightFileRequested()

    Component.onCompleted: {
        sorter.identifier = root.identifier
        sorter.model = root.model
        sorter.setReady()
        ready = true
    }

    FlightSortItem {
        id: sorter
        visible: parent !== root
    }

    Connections {
        target: root.model
        function onOrderingChanged() { grid.positionViewAtBeginning() }
    }

    // The grid uses no current item, yet makes one whenever its rows change
    // (rows that arrive included) and gives it the keyboard focus, taking it
    // from whatever held it inside the grid (the search box in its title
    // while the user types); once that tile is gone, the grid itself keeps
    // it. The focus goes straight back to that item.
    property Item focusHolder: null
    // Whether the item is the grid or one of its tiles (not its header).
    function heldByGrid(item) {
        for (var at = item; at; at = at.parent) {
            if (at === grid.headerItem)
                return false
            if (at === grid)
                return true
        }
        return false
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const focused = root.Window.activeFocusItem
            if (!root.heldByGrid(focused))
                root.focusHolder = focused
            else if (root.focusHolder)
                root.focusHolder.forceActiveFocus()
        }
    }

    C.GridView {
        id: grid
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        model: root.proxy
        cellWidth: root.tileWidth - 10
        cellHeight: 200
        // Positioned as soon as the header is made (positioning fills the
        // grid, which must not happen while the header is being made), before
        // the frame: a grid made over rows already there would otherwise draw
        // a frame scrolled past its header.
        onHeaderItemChanged: grid.positionViewAtBeginning()

        header: Column {
            id: header
            width: grid.width
            spacing: 10
            bottomPadding: 10
            // Once it is the grid's header, at once, for the same reason.
            onHeightChanged: {
                if (grid.headerItem === header)
                    grid.positionViewAtBeginning()
                else
                    Qt.callLater(grid.positionViewAtBeginning)
            }
            Column {
                id: extraColumn
                width: parent.width
            }
            Item {
                id: titleArea
                width: parent.width
                height: Math.max(titleRow.implicitHeight, sorter.height)
                Row {
                    id: titleRow
                    spacing: 10
                }
            }
            // A tile that would open a flight file; not shown.
            Rectangle {
                visible: false
                width: root.tileWidth - 20
                height: 190
                radius: 5
                color: "transparent"
                border.color: palette.windowText
                Text {
                    anchors.centerIn: parent
                    text: "+"
                    font.pointSize: 40
                    color: palette.windowText
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.openFlightFileRequested()
                }
            }
            Component.onCompleted: {
                for (var i = 0; i < root.extraHeader.length; ++i)
                    root.extraHeader[i].parent = extraColumn
                for (var j = 0; j < root.title.length; ++j)
                    root.title[j].parent = titleRow
                sorter.parent = titleArea
                sorter.x = Qt.binding(function() { return titleArea.width - sorter.width })
                sorter.y = Qt.binding(function() { return titleArea.height - sorter.height })
            }
        }

        delegate: Item {
            id: cell
            required property var modelData
            width: grid.cellWidth
            height: grid.cellHeight
            FlightDelegate {
                width: cell.width - 10
                height: cell.height - 10
                flightDesc: cell.modelData
                veldramodel: root.veldramodel
            }
        }
    }
}
