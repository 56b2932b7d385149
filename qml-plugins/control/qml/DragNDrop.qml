import QtQuick
import QtQml.Models

// A list whose rows are reordered by dragging their handle.
Item {
    id: root
    property var listModel
    property Component contentItem
    implicitWidth: 180
    implicitHeight: 240

    DelegateModel {
        id: visualModel
        model: root.listModel
        delegate: MouseArea {
            id: dragArea
            required property var model
            required property int index
            property bool held: false
            width: view.width
            height: 50
            drag.target: held ? content : undefined
            drag.axis: Drag.YAxis
            onPressed: held = true
            onReleased: held = false

            Rectangle {
                id: content
                width: dragArea.width
                height: 50
                color: "transparent"
                opacity: dragArea.held ? 0.5 : 1
                anchors.verticalCenter: dragArea.held ? undefined : parent.verticalCenter
                Drag.active: dragArea.held
                Drag.source: dragArea
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2
                Row {
                    anchors.fill: parent
                    ColorizedIcon { source: "qrc:/icons/drag_indicator.png"; width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter }
                    Loader {
                        property var model: dragArea.model
                        property int index: dragArea.index
                        sourceComponent: root.contentItem
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            DropArea {
                anchors.fill: parent
                onEntered: (drag) => visualModel.items.move(drag.source.DelegateModel.itemsIndex,
                                                           dragArea.DelegateModel.itemsIndex)
            }
        }
    }
    ListView {
        id: view
        anchors.fill: parent
        interactive: false
        model: visualModel
        displaced: Transition { NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad } }
    }
}
