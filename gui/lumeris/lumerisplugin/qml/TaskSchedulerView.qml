import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The task list: one row per task of the scheduler, in order of arrival
// (the rows of silent tasks hide themselves), at most `maxHeight` high.
C.ScrollView {
    id: root
    property TaskSchedulerModel scheduler
    property real maxHeight: list.height
    implicitWidth: 500
    implicitHeight: Math.min(list.height, root.maxHeight)
    contentWidth: availableWidth
    contentHeight: list.height
    clip: true

    Column {
        id: list
        width: root.availableWidth
        spacing: 5
        Repeater {
            model: root.scheduler ? root.scheduler.tasks.model : null
            delegate: TaskDelegate {
                required property var modelData
                width: list.width
                task: modelData
            }
        }
    }
}
