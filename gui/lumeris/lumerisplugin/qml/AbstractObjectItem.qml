import QtQuick
import QtQuick.Templates as T
import Lumeris 1.0

// The settings of one 3D object below its entry in the map tree.
Column {
    id: root
    property Object3dModel obj: null
    property T.ButtonGroup group: null
    property real basicMargin: 10
    spacing: 2
    padding: basicMargin / 2
}
