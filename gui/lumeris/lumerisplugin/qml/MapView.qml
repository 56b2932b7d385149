import QtQuick
import Control 1.0 as C
import Viewer 1.0
import Lumeris 1.0

// An opened flight's 3D scene with its floating panels: the map tree, the
// drone's position and, for flights with radiation, the trajectory colouring
// at the top right, below the tool bar that lies over the scene's top.
Rectangle {
    id: root
    property FlightModel flight: null
    property bool interactive: true
    property real currentProgress: 0
    property real totalProgress: 0
    readonly property bool loading: currentProgress !== totalProgress
    readonly property bool hasRadiation: flight !== null && flight.descriptor.hasRadiation
    // The height of the tool bar laid over the view's top edge (one row of
    // the 3D view's tools unless told otherwise): the floating panels stay
    // below it.
    property real toolBarHeight: 40

    color: palette.mid

    Connections {
        target: root.flight
        function onLoadingChanged(current, total) {
            root.currentProgress = current
            root.totalProgress = total
        }
    }

    FrameBufferObjectItem {
        id: scene
        objectName: "scene"
        anchors.fill: parent
        model: root.flight ? root.flight.viewer3d : null
        selectionModel: root.flight ? root.flight.selectionModel : null
        interactive: root.interactive
    }

    Item {
        objectName: "crosshair"
        anchors.centerIn: parent
        visible: root.interactive && !root.loading
        Rectangle { anchors.centerIn: parent; width: 20; height: 2; color: "white"; opacity: 0.7 }
        Rectangle { anchors.centerIn: parent; width: 2; height: 20; color: "white"; opacity: 0.7 }
    }

    // One blurred copy of the scene, at a quarter of its size, that every
    // floating panel shows its part of: the scene is blurred once however
    // many panels float over it.
    C.Frost {
        id: frost
        width: Math.ceil(root.width / 4)
        height: Math.ceil(root.height / 4)
        visible: false
        source: scene
        rect: Qt.rect(0, 0, scene.width, scene.height)
    }

    // A floating panel on a rounded, blurred copy of the scene beneath it,
    // tinted with the window colour enough for its texts to read over any
    // scene.
    component Floating: Item {
        id: floating
        default property alias content: holder.data
        width: holder.childrenRect.width
        height: holder.childrenRect.height
        visible: root.interactive
        C.FrostedPart {
            anchors.fill: parent
            source: frost
            radius: 10
            area: root.width > 0 && root.height > 0
                  ? Qt.rect(floating.x / root.width, floating.y / root.height, floating.width / root.width,
                            floating.height / root.height)
                  : Qt.rect(0, 0, 0, 0)
        }
        Rectangle { anchors.fill: parent; radius: 10; color: palette.window; opacity: 0.75 }
        Item { id: holder; anchors.fill: parent }
    }

    Floating {
        objectName: "treePanel"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        // Below the tool bar, and below the trajectory colouring when that
        // shows (it lies over the tree's top otherwise): the tree scrolls.
        Objects3dListView {
            flight: root.flight
            maximumHeight: root.height - 10
                           - (associatedData.visible ? associatedData.y + associatedData.height + 10 : root.toolBarHeight + 10)
        }
    }
    Floating {
        objectName: "positionPanel"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 10
        RobotPositionOverlay {
            objectName: "positionOverlay"
            robot: root.flight ? root.flight.robot : null
        }
    }
    Floating {
        id: associatedData
        objectName: "associatedDataPanel"
        visible: root.interactive && root.hasRadiation
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: root.toolBarHeight + 10
        anchors.rightMargin: 10
        AssociatedDataItem {
            model: root.flight ? root.flight.associatedData : null
            maximumHeight: root.height - root.toolBarHeight - 10
        }
    }

    C.BusyOverlay {
        objectName: "loadingOverlay"
        visible: root.loading
        title: qsTr("First-time loading")
        progress: root.totalProgress > 0 ? root.currentProgress / root.totalProgress * 100 : 0
    }
}
