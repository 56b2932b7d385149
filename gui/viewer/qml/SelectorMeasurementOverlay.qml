import QtQuick
import QtQuick.Layouts
import Control 1.0 as C

// The measured distance and area of the 3D view, each with its unit.
Item {
    id: root
    property var selectionModel: null
    implicitWidth: Math.max(50, grid.implicitWidth)
    implicitHeight: grid.implicitHeight

    function valueText(value) {
        return value ? value.text + " " + value.unit : ""
    }

    GridLayout {
        id: grid
        anchors.fill: parent
        columns: 2
        columnSpacing: 5
        rowSpacing: 5
        C.Text { text: qsTr("Distance:"); minHeight: 0 }
        C.Text {
            objectName: "distanceText"
            Layout.alignment: Qt.AlignRight
            horizontalAlignment: Text.AlignRight
            minHeight: 0
            text: root.valueText(root.selectionModel ? root.selectionModel.selectedDistance : null)
        }
        C.Text { text: qsTr("Area:"); minHeight: 0 }
        C.Text {
            objectName: "areaText"
            Layout.alignment: Qt.AlignRight
            horizontalAlignment: Text.AlignRight
            minHeight: 0
            text: root.valueText(root.selectionModel ? root.selectionModel.selectedArea : null)
        }
    }
}
