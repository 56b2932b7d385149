import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// What the trajectory is coloured by, with the colour range and its scale.
Item {
    id: root
    property AssociatedDataModel model: null
    property bool noDataSelected: false
    property bool opened: true
    property real margins: 10
    // At most the parent's height less 50.
    property real maximumHeight: parent ? parent.height - 50 : layout.implicitHeight + 2 * margins

    width: Math.min(250, layout.implicitWidth + 2 * margins)
    height: Math.min(layout.implicitHeight + 2 * margins, maximumHeight)
    clip: true

    AssociatedDataListModel { id: types }

    Column {
        id: layout
        x: root.margins
        y: root.margins
        width: 230 - 2 * root.margins
        spacing: 4

        Row {
            width: parent.width
            height: 30
            Text {
                width: parent.width - collapse.width
                height: parent.height
                text: qsTr("Trajectory color")
                font.bold: true
                verticalAlignment: Text.AlignVCenter
                color: palette.windowText
            }
            C.Button {
                id: collapse
                objectName: "collapsePanel"
                width: 30
                height: 30
                flat: true
                text: root.opened ? "-" : "+"
                tooltip: qsTr("Collapse the panel")
                onClicked: root.opened = !root.opened
            }
        }
        Column {
            visible: root.opened
            width: parent.width
            spacing: 4

            C.ComboBox {
                id: combo
                objectName: "colorationCombo"
                identifier: "coloration_combo"
                tooltip: qsTr("Trajectory color")
                width: parent.width
                model: types
                textRole: "text"
                valueRole: "modelData"
                Component.onCompleted: currentIndex = root.model ? types.findType(root.model.associatedData) : 0
                onActivated: if (root.model) root.model.associatedData = currentValue
                Connections {
                    target: root.model
                    function onAssociatedDataChanged() { combo.currentIndex = types.findType(root.model.associatedData) }
                }
            }
            Column {
                width: parent.width
                spacing: 4
                C.CheckBox {
                    id: autoBounds
                    objectName: "autoBounds"
                    text: qsTr("Auto min/max")
                    tooltip: qsTr("Automatically set the min and max for the color index based on data")
                    checked: root.model ? root.model.autoBounds : false
                    onCheckedChanged: if (root.model && root.model.autoBounds !== checked) root.model.autoBounds = checked
                }
                TreeElement {
                    title: qsTr("Max")
                    C.SpinBox {
                        id: maxBox
                        objectName: "maxBox"
                        height: 30
                        width: 120
                        enabled: !autoBounds.checked
                        decimals: 1
                        realFrom: minBox.realValue
                        realTo: 1000000
                        Binding on realValue { value: root.model ? root.model.max : 0 }
                        onRealValueChanged: if (root.model && root.model.max !== realValue) root.model.max = realValue
                    }
                }
                // Room above and below the scale for the halves of its end
                // ticks' labels, clear of the boxes around it.
                Item {
                    width: colorScale.width
                    height: colorScale.height + 2 * colorScale.y
                    ColorScaleItem {
                        id: colorScale
                        objectName: "colorScale"
                        y: 4
                        height: 200
                        min: root.model ? root.model.min : 0
                        max: root.model ? root.model.max : 100
                        unit: root.model ? root.model.unit : ""
                    }
                }
                TreeElement {
                    title: qsTr("Min")
                    C.SpinBox {
                        id: minBox
                        objectName: "minBox"
                        height: 30
                        width: 120
                        enabled: !autoBounds.checked
                        decimals: 1
                        realFrom: 0
                        realTo: maxBox.realValue
                        Binding on realValue { value: root.model ? root.model.min : 0 }
                        onRealValueChanged: if (root.model && root.model.min !== realValue) root.model.min = realValue
                    }
                }
            }
        }
    }
}
