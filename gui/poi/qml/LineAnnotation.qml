import QtQuick
import Poi 1.0 as Poi

// A line over the picture: two clicks set its ends, then its handles move
// them.
Annotation {
    id: root
    property QtObject model

    text: qsTr("Click on the image to define a line")
    ready: model ? model.ready : true
    defaultPopupX: model ? (model.p1.x + model.p2.x) / 2 * width : 0
    defaultPopupY: model ? (model.p1.y + model.p2.y) / 2 * height : 0
    boundingRect: item.boundingRect

    onClicked: {
        if (!model || width <= 0 || height <= 0)
            return
        const place = Qt.point(addPointArea.mouseX / width, addPointArea.mouseY / height)
        if (!model.p1Defined)
            model.p1 = place
        else if (!model.p2Defined)
            model.p2 = place
    }

    Binding {
        target: root.popup
        property: "annotation"
        value: root.model
    }
    Poi.LineAnnotationItem {
        id: item
        anchors.fill: parent
        line: root.model
    }
    Handle {
        id: first
        visible: root.model ? root.model.p1Defined : false
        onPosChanged: if (root.model) root.model.p1 = pos
        onClicked: root.openPopup(x, y)
    }
    Binding {
        target: first
        property: "x"
        value: root.model ? root.model.p1.x * root.width : 0
        when: !first.dragging
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: first
        property: "y"
        value: root.model ? root.model.p1.y * root.height : 0
        when: !first.dragging
        restoreMode: Binding.RestoreNone
    }
    Handle {
        id: second
        visible: root.model ? root.model.p2Defined : false
        onPosChanged: if (root.model) root.model.p2 = pos
        onClicked: root.openPopup(x, y)
    }
    Binding {
        target: second
        property: "x"
        value: root.model ? root.model.p2.x * root.width : 0
        when: !second.dragging
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: second
        property: "y"
        value: root.model ? root.model.p2.y * root.height : 0
        when: !second.dragging
        restoreMode: Binding.RestoreNone
    }
}
