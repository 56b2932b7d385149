import QtQuick
import Control 1.0 as C

// A trajectory's settings: its colour and its line width.
AbstractObjectItem {
    id: root

    TreeColorElement {
        title: qsTr("Color")
        color: root.obj ? root.obj.color : "white"
        onColorChanged: if (root.obj && root.obj.color !== color) root.obj.color = color
    }
    TreeElement {
        title: qsTr("Line width")
        C.SpinBox {
            objectName: "lineWidth"
            height: 30
            realFrom: 1
            realTo: 5
            decimals: 0
            // The spin box writes its own value: a Binding keeps following the model.
            Binding on realValue { value: root.obj ? root.obj.pointSize : 1 }
            onRealValueChanged: if (root.obj && root.obj.pointSize !== realValue) root.obj.pointSize = realValue
        }
    }
}
