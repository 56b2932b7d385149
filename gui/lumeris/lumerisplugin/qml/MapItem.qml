import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// One map of the tree: its trajectories and point clouds, each group with a
// header only when it holds more than one entry, and "Remove map".
AbstractObjectItem {
    id: root
    readonly property MapObjectModel mapObject: obj as MapObjectModel
    property alias mapTitle: mapGroup.title
    property alias showGroup: mapGroup.showGroup
    padding: 0

    TreeGroup {
        id: mapGroup
        objectName: "mapGroup"
        width: root.width
        group: root.group

        TreeGroup {
            id: trajectoriesGroup
            objectName: "trajectoriesGroup"
            width: parent.width
            title: qsTr("Trajectories")
            group: mapGroup.contentGroup
            showGroup: root.mapObject !== null && root.mapObject.trajectoriesCount > 1
            Repeater {
                model: root.mapObject ? root.mapObject.trajectories : null
                delegate: Object3dDelegate {
                    required property var modelData
                    required title
                    required url
                    objectName: "object:" + title
                    width: trajectoriesGroup.width - 10
                    objectModel: modelData
                    group: trajectoriesGroup.contentGroup
                }
            }
        }
        TreeGroup {
            id: cloudsGroup
            objectName: "cloudsGroup"
            width: parent.width
            title: qsTr("Point clouds")
            group: mapGroup.contentGroup
            showGroup: root.mapObject !== null && root.mapObject.pointCloudsCount > 1
            Repeater {
                model: root.mapObject ? root.mapObject.pointClouds : null
                delegate: Object3dDelegate {
                    required property var modelData
                    required title
                    required url
                    objectName: "object:" + title
                    width: cloudsGroup.width - 10
                    objectModel: modelData
                    group: cloudsGroup.contentGroup
                }
            }
        }
        C.CancelableButton {
            objectName: "removeMap"
            visible: root.mapObject !== null && root.mapObject.removable
            defaultText: qsTr("Remove map")
            source: "qrc:/viewer/icons/trash.png"
            tooltip: qsTr("Delete this map on the disk")
            onClicked: {
                console.log("REMOVE THE MAP NOW !!")
                root.mapObject.removeThisMap()
            }
        }
    }
}
