import QtQuick
import Poi 1.0 as Poi

// A placemark over the picture: a click sets it, then its handle moves it.
Annotation {
    id: root
    property QtObject model

    text: qsTr("Click on the image to define a point")
    ready: model ? model.ready : true
    defaultPopupX: model ? model.point.x * width : 0
    defaultPopupY: model ? model.point.y * height : 0
    boundingRect: item.boundingRect

    onClicked: {
        if (!model || width <= 0 || height <= 0 || model.pointDefined)
            return
        model.point = Qt.point(addPointArea.mouseX / width, addPointArea.mouseY / height)
    }

    Binding {
        target: root.popup
        property: "annotation"
        value: root.model
    }
    Poi.PointAnnotationItem {
        id: item
        anchors.fill: parent
        point: root.model
    }
    Handle {
        id: handle
        visible: root.model ? root.model.pointDefined : false
        onPosChanged: if (root.model) root.model.point = pos
        onClicked: root.openPopup(x, y)
    }
    Binding {
        target: handle
        property: "x"
        value: root.model ? root.model.point.x * root.width : 0
        when: !handle.dragging
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: handle
        property: "y"
        value: root.model ? root.model.point.y * root.height : 0
        when: !handle.dragging
        restoreMode: Binding.RestoreNone
    }
}
