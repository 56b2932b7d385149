import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// One task of the task list: its title, "Queued" or its progress, the abort
// button, and while expanded its visible sub-tasks. Hidden for a silent task.
Item {
    id: root
    property TaskModel task
    property bool showSubTasks: false
    property bool showCancel: true
    readonly property bool waiting: root.task !== null && root.task.state === Tasks.Waiting
    readonly property bool expanded: root.showSubTasks && root.task !== null && !root.task.finished
    readonly property int percent: !root.task || root.task.totalProgress === 0
        ? 0 : Math.round(100 * root.task.currentProgress / root.task.totalProgress)

    visible: root.task !== null && !root.task.silent
    implicitWidth: 500
    implicitHeight: visible ? column.implicitHeight : 0

    MouseArea {
        anchors.fill: parent
        cursorShape: root.task && root.task.hasSubTask ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.showSubTasks = !root.showSubTasks
    }

    Column {
        id: column
        width: parent.width
        spacing: 4

        Row {
            spacing: 5
            // Drawn in the text colour: it stands out from the list on both palettes.
            C.ColorizedIcon {
                objectName: "arrow"
                width: 10
                height: 10
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/icons/left-arrow.png"
                color: palette.windowText
                rotation: root.showSubTasks ? -90 : 180
                visible: root.task !== null && root.task.hasSubTask && !root.task.finished
            }
            Text {
                objectName: "title"
                text: root.task ? root.task.title : ""
                color: palette.windowText
            }
        }

        Item {
            x: 20
            width: parent.width - 20
            height: 30
            Text {
                objectName: "queued"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.waiting
                text: "[ " + qsTr("Queued") + " ]"
                font.bold: true
                color: palette.windowText
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.waiting
                spacing: 5
                C.ProgressBar {
                    objectName: "progress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, column.width - 20 - percentText.width - abort.width - 15)
                    from: 0
                    to: root.task ? root.task.totalProgress : 0
                    value: root.task ? root.task.currentProgress : 0
                }
                Text {
                    id: percentText
                    objectName: "percent"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    text: root.percent.toFixed(0) + "%"
                    color: palette.windowText
                }
            }
            C.Button {
                id: abort
                objectName: "abort"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                primary: false
                flat: true
                identifier: "task_delegate_close"
                source: "qrc:/icons/trash.png"
                iconHeight: 10
                tooltip: qsTr("Abort the task")
                visible: root.showCancel
                onClicked: if (root.task) root.task.abort()
            }
        }

        Column {
            x: 20
            width: parent.width - 20
            visible: root.expanded
            Repeater {
                model: root.expanded ? root.task.subtasks.proxy : null
                delegate: Loader {
                    required property var modelData
                    width: parent.width
                    Component.onCompleted: setSource("qrc:/qml/TaskDelegate.qml",
                                                     { task: modelData, showSubTasks: false, showCancel: false })
                }
            }
        }
    }
}
