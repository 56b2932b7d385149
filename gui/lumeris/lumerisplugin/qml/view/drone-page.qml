import QtQuick
import QtQuick.Controls
import Panel 1.0 as P
import Lumeris 1.0

// The Drone page: one connected drone at a time, chosen in "Selected robot"
// when more than one is connected.
Item {
    id: page
    property RobotListModel robotList: null
    property int droneCount: 0
    readonly property alias selector: selector
    readonly property alias current: stack.currentItem

    // Follows the number of drones; while there is one, one is selected (the
    // combo box loses its selection when rows before it go away).
    function countDrones() {
        page.droneCount = page.robotList ? page.robotList.rowCount() : 0
        if (page.droneCount > 0 && (selector.currentIndex < 0 || selector.currentIndex >= page.droneCount))
            selector.currentIndex = 0
    }

    // Shows the drone `uid` alone.
    function showDrone(uid) {
        stack.clear()
        if (!page.robotList || uid === undefined || uid === null)
            return
        stack.push("qrc:/qml/SingleDroneItem.qml", { "robot": page.robotList.createConnectedRobot(uid, page) })
    }

    onRobotListChanged: countDrones()
    Component.onCompleted: countDrones()

    Connections {
        target: page.robotList
        function onRowsInserted() { page.countDrones() }
        function onRowsRemoved() { page.countDrones() }
        function onModelReset() { page.countDrones() }
    }

    P.ComboBox {
        id: selector
        objectName: "robotSelector"
        width: 400
        visible: page.droneCount > 1
        title: qsTr("Selected robot")
        model: page.robotList
        textRole: "serial"
        valueRole: "uid"
        onCurrentValueChanged: page.showDrone(currentValue)
    }

    StackView {
        id: stack
        objectName: "droneStack"
        anchors.top: selector.visible ? selector.bottom : parent.top
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
    }
}
