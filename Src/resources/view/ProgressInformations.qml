import QtQuick
import QtQuick.Controls

// The task progress strip of the bottom bar: the scheduler's progress while
// tasks run; a click opens the task list above it.
Item {
    id: strip
    objectName: "progressInformations"
    property var veldramodel
    readonly property var tasks: veldramodel ? veldramodel.tasks : null
    readonly property real percent: tasks ? tasks.progress * 100 : 0
    readonly property bool inFullScreen: strip.Window.window !== null && strip.Window.window.isFullScreen === true

    width: 300
    height: 30
    visible: tasks !== null && tasks.hasTasks

    ProgressBar {
        id: bar
        anchors.left: parent.left
        anchors.right: percentText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: 100
        value: strip.percent
    }
    Label {
        id: percentText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        horizontalAlignment: Text.AlignRight
        text: strip.percent.toFixed(0) + "%"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: taskPopup.opened ? taskPopup.close() : taskPopup.open()
    }

    Popup {
        id: taskPopup
        objectName: "taskPopup"
        closePolicy: Popup.NoAutoClose
        // The list is made the first time it is shown, not at start.
        onAboutToShow: {
            if (taskList.status === Loader.Null)
                taskList.setSource("qrc:/qml/TaskSchedulerView.qml", {
                    "scheduler": strip.tasks,
                    "maxHeight": Qt.binding(function () { return strip.Window.window ? strip.Window.window.height : 600 })
                })
        }
        margins: 0
        padding: 0
        width: strip.width
        height: taskList.item && taskList.item.height > 0 ? taskList.item.height + 10 : 0
        y: -height
        background: Item {
            visible: !strip.inFullScreen
            Rectangle {
                anchors.fill: parent
                color: palette.mid
                opacity: 0.8
            }
            Rectangle {
                anchors.fill: parent
                color: palette.window
                opacity: 0.5
            }
        }
        Loader {
            id: taskList
            visible: !strip.inFullScreen
            width: parent.width
        }
    }
}
