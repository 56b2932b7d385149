import QtQuick
import QtTest

Item {
    width: 640
    height: 480

    ListView {
        id: live
        width: 320
        height: 480
        model: notifyList
        delegate: Column {
            id: liveRow
            // Role names, resolved by the engine.
            property string line: title + "|" + message + "|" + level
            property var rowModel: modelData
            property var actionList: actions
            property alias actionCount: actionIcons.count

            function actionIcon(i) {
                return actionIcons.itemAt(i).text
            }

            Text {
                text: liveRow.line
            }
            Repeater {
                id: actionIcons
                model: liveRow.actionList
                delegate: Text {
                    text: modelData.icon
                    property string actionTitle: modelData.title
                }
            }
        }
    }

    ListView {
        id: past
        x: 320
        width: 320
        height: 480
        model: notifyHistory
        delegate: Text {
            property string when: date
            text: title + "|" + message + "|" + level
        }
    }

    TestCase {
        name: "NotificationLists"
        when: windowShown

        // Acknowledges whatever a test left live.
        function cleanup() {
            while (notifyList.count > 0)
                notifyList.data(notifyList.index(0, 0), 257).ack()
        }

        function test_liveList() {
            compare(live.count, 0)
            compare(notifyList.worstLevel, 0)

            notificationSource.post("Connection failed", "Drone 7", 4, ["retry", "details"])
            notificationSource.post("Storage cleared successfully", "", 1, [])
            compare(live.count, 2)
            compare(notifyList.count, 2)
            compare(notifyList.worstLevel, 4)

            live.forceLayout()
            var first = live.itemAtIndex(0)
            verify(first !== null)
            compare(first.line, "Connection failed|Drone 7|4")
            compare(first.rowModel.title, "Connection failed")
            compare(first.rowModel.level, 4)
            verify(/^\d\d:\d\d:\d\d$/.test(first.rowModel.date), first.rowModel.date)
            compare(first.actionCount, 2)
            compare(first.actionIcon(0), "qrc:/icons/retry.png")
            compare(first.actionIcon(1), "qrc:/icons/details.png")
            compare(live.itemAtIndex(1).line, "Storage cleared successfully||1")
            compare(live.itemAtIndex(1).actionCount, 0)

            // Acknowledged from QML: the centre drops it and the row goes.
            first.rowModel.ack()
            compare(live.count, 1)
            compare(notifyList.worstLevel, 1)
            live.forceLayout()
            compare(live.itemAtIndex(0).line, "Storage cleared successfully||1")
            live.itemAtIndex(0).rowModel.ack()
            compare(live.count, 0)
            compare(notifyList.worstLevel, 0)
        }

        function test_historyNewestFirst() {
            var before = past.count
            verify(before >= 1)
            notificationSource.post("Flight not found", "Flight 12", 4, [])
            compare(past.count, before + 1)
            compare(notifyHistory.count, before + 1)
            past.forceLayout()
            compare(past.itemAtIndex(0).text, "Flight not found|Flight 12|4")
            verify(/^\d\d:\d\d:\d\d$/.test(past.itemAtIndex(0).when), past.itemAtIndex(0).when)
            compare(past.itemAtIndex(past.count - 1).text, "Welcome||0")

            verify(notifyHistory.newNotifications >= 2)
            notifyHistory.resetNew()
            compare(notifyHistory.newNotifications, 0)
            cleanup()
            compare(live.count, 0)
            compare(past.count, before + 1)
        }
    }
}
