import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Lumeris 1.0

// The map tree: the grid settings, one entry per map of the flight and
// "Remove all maps". Folds to its title.
Item {
    id: root
    property FlightModel flight: null
    property Objects3dTreeListModel model: flight ? flight.tree : null
    property bool opened: true
    property real margins: 10
    // At most the parent's height less 50.
    property real maximumHeight: parent ? parent.height - 50 : implicitHeight

    width: 250
    implicitHeight: layout.implicitHeight + 2 * margins
    height: Math.min(implicitHeight, maximumHeight)

    Column {
        id: layout
        x: root.margins
        y: root.margins
        width: root.width - 2 * root.margins
        spacing: 4

        Row {
            width: parent.width
            height: 30
            Text {
                width: parent.width - collapse.width
                height: parent.height
                text: qsTr("Map tree")
                font.bold: true
                verticalAlignment: Text.AlignVCenter
                color: palette.windowText
            }
            C.Button {
                id: collapse
                objectName: "collapseTree"
                width: 30
                height: 30
                flat: true
                text: root.opened ? "-" : "+"
                tooltip: qsTr("Collapse the whole tree view")
                onClicked: root.opened = !root.opened
            }
        }

        QQC.ScrollView {
            id: scroller
            visible: root.opened
            width: parent.width
            height: Math.min(contents.implicitHeight, Math.max(0, root.maximumHeight - 2 * root.margins - 34))
            clip: true
            contentWidth: availableWidth

            Column {
                id: contents
                width: scroller.availableWidth
                spacing: 4

                C.CheckBox {
                    objectName: "showGrid"
                    text: qsTr("Show grid")
                    tooltip: qsTr("Show / Hide the grid")
                    checked: root.model ? root.model.showGrid : false
                    onCheckedChanged: if (root.model && root.model.showGrid !== checked) root.model.showGrid = checked
                }
                TreeElement {
                    title: qsTr("Grid size")
                    C.SpinBox {
                        objectName: "gridSize"
                        height: 30
                        realFrom: 1
                        realTo: 50
                        decimals: 0
                        tooltip: qsTr("Edit the size of the grid")
                        Binding on realValue { value: root.model ? root.model.gridSize : 1 }
                        onRealValueChanged: if (root.model && root.model.gridSize !== realValue) root.model.gridSize = realValue
                    }
                }
                TreeGroup {
                    id: flightGroup
                    objectName: "flightGroup"
                    width: parent.width
                    title: root.flight ? root.flight.descriptor.flightName : ""
                    Repeater {
                        model: root.model ? root.model.proxy : null
                        delegate: MapItem {
                            required property var modelData
                            required property string title
                            width: flightGroup.width - 10
                            obj: modelData
                            group: flightGroup.contentGroup
                            mapTitle: title
                            showGroup: root.model.count > 1
                        }
                    }
                }
                C.CancelableButton {
                    objectName: "removeAllMaps"
                    visible: root.flight !== null && root.flight.map.removable
                    defaultText: qsTr("Remove all maps")
                    source: "qrc:/viewer/icons/trash.png"
                    tooltip: qsTr("Delete this map on the disk")
                    onClicked: root.flight.map.removeAll()
                }
            }
        }
    }
}
