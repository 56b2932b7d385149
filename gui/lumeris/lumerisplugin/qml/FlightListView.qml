import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The flights of a list model as rows, grouped by inspection; a section can
// be collapsed by its arrow. The header holds `extraHeader`, then `title`
// on the left and the sort selector at the bottom right.
Item {
    id: root
    property FlightDescriptorListModel model
    property VeldraModel veldramodel
    property string identifier
    property bool groupByInspection: true
    property list<Item> extraHeader
    property list<Item> title
    property bool ready: false
    property alias hseader: list.headerItem
    // The names of the collapsed sections.
    property var collapsedSections: []
    property alias listView: list
    property alias sortItem: sorter

    function isCollapsed(section) {
        return collapsedSections.indexOf(section) >= 0
    }
    function toggleSection(section) {
        var sections = collapsedSections.slice()
        var index = sections.indexOf(section)
        if (index >= 0)
            sections.splice(index, 1)
        else
            sections.push(section)
        collapsedSections = sections
    }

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
        function onOrderingChanged() { list.positionViewAtBeginning() }
    }

    C.ListView {
        id: list
        // Until the user scrolls, the list shows its top with the header:
        // the header grows once its pieces are placed in it and the rows
        // arrive later, and neither may leave the view scrolled past it.
        property bool userScrolled: false
        function keepTop() {
            if (!userScrolled)
                positionViewAtBeginning()
        }
        anchors.fill: parent
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        // Sectioned by inspection, each inspection's rows come together, so
        // that it has one heading whatever the order chosen.
        model: !root.model ? null : root.groupByInspection ? root.model.proxyByInspection : root.model.proxy
        onMovementStarted: userScrolled = true
        onCountChanged: Qt.callLater(keepTop)

        header: Column {
            id: header
            width: list.width
            spacing: 10
            bottomPadding: 10
            onHeightChanged: Qt.callLater(list.keepTop)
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

        section.property: root.groupByInspection ? "inspectionName" : ""
        section.criteria: ViewSection.FullString
        section.delegate: Item {
            id: sectionHeader
            required property string section
            readonly property bool collapsed: root.isCollapsed(section)
            width: list.width
            height: 50
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                C.ColorizedIcon {
                    objectName: "sectionArrow"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    source: "qrc:/icons/left-arrow.png"
                    rotation: sectionHeader.collapsed ? 180 : -90
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.toggleSection(sectionHeader.section)
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: sectionHeader.section
                    font.pointSize: 18
                    font.bold: true
                    color: palette.windowText
                }
            }
        }

        delegate: FlightListDelegate {
            required property var modelData
            required property string inspectionName
            width: list.width
            flightDesc: modelData
            veldramodel: root.veldramodel
            visible: !root.groupByInspection || !root.isCollapsed(inspectionName)
            height: visible ? 100 : -10
        }
    }
}
