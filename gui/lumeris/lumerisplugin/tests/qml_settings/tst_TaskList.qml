import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Control 1.0 as C
import "qrc:/control/qml/Contrast.js" as Contrast
import Lumeris 1.0

// The task list over the world's real task scheduler.
Item {
    id: root
    width: 600
    height: 500

    Rectangle {
        id: page
        anchors.fill: parent
        color: palette.window
    }

    TestCase {
        id: testCase
        name: "TaskList"
        when: windowShown

        Component {
            id: rootModel
            VeldraModel {}
        }
        Component {
            id: taskList
            TaskSchedulerView { width: 500 }
        }

        function child(item, name) {
            return Items.child(item, name)
        }

        // The visible task rows, top to bottom (nested rows included).
        function rows(item, found) {
            found = found || []
            if (item.task !== undefined && item.showCancel !== undefined && item.visible)
                found.push(item)
            for (var i = 0; i < item.children.length; ++i)
                rows(item.children[i], found)
            return found
        }
        function titles(view) {
            return rows(view).map(function(row) { return row.task.title })
        }
        function row(view, title) {
            var all = rows(view)
            for (var i = 0; i < all.length; ++i) {
                if (all[i].task.title === title)
                    return all[i]
            }
            return null
        }

        property var started: []
        function addTask(title, silent, queue) {
            var uid = lumerisTest.addTask(title, silent, queue)
            verify(uid > 0)
            started.push(uid)
            return uid
        }
        function cleanup() {
            for (var i = 0; i < started.length; ++i)
                lumerisTest.finishTask(started[i])
            started = []
            verify(lumerisTest.runTasks())
        }

        function makeView() {
            var model = createTemporaryObject(rootModel, root)
            verify(model.tasks)
            return createTemporaryObject(taskList, root, { scheduler: model.tasks })
        }

        // Silent tasks are hidden; a queued task shows "[ Queued ]" and no
        // percentage; a running task its progress (0% while the total is 0).
        function test_rows() {
            var view = makeView()
            var running = addTask("Import flight A", false, "import-flight")
            addTask("Background check", true, "")
            var queued = addTask("Import flight B", false, "import-flight")
            tryVerify(function() { return lumerisTest.taskState(running) === Tasks.Running })
            compare(lumerisTest.taskState(queued), Tasks.Waiting)
            compare(titles(view).filter(function(t) { return t.indexOf("Import flight") === 0 }),
                    ["Import flight A", "Import flight B"])
            verify(row(view, "Background check") === null)

            var a = row(view, "Import flight A")
            verify(!child(a, "queued").visible)
            compare(child(a, "percent").text, "0%")
            lumerisTest.setTaskProgress(running, 1, 3)
            compare(child(a, "percent").text, "33%")
            compare(child(a, "progress").value, 1)
            compare(child(a, "progress").to, 3)
            var b = row(view, "Import flight B")
            verify(child(b, "queued").visible)
            compare(child(b, "queued").text, "[ Queued ]")
            verify(!child(b, "percent").visible)
            verify(screenshots.save(root, "task_list") !== "")

            // The abort button of the queued task ends it.
            eventRecorder.clear()
            mouseClick(child(b, "abort"))
            compare(eventRecorder.last().name, "task_delegate_close")
            compare(lumerisTest.taskState(queued), Tasks.Finished)
        }

        // A click shows the visible sub-tasks, oldest first, without abort
        // buttons; a finished task hides them and its arrow.
        function test_subTasks() {
            var view = makeView()
            var parent = addTask("Export report", false, "")
            lumerisTest.addSubTask(parent, "Write pages", false)
            lumerisTest.addSubTask(parent, "Scratch", true)
            lumerisTest.addSubTask(parent, "Copy pictures", false)
            var r = row(view, "Export report")
            tryVerify(function() { return child(r, "arrow").visible })
            compare(child(r, "arrow").rotation, 180)
            verify(!r.showSubTasks)
            mouseClick(r, 50, 10)
            verify(r.showSubTasks)
            compare(child(r, "arrow").rotation, -90)
            tryVerify(function() { return row(view, "Copy pictures") !== null })
            var nested = rows(r).slice(1).map(function(n) { return n.task.title })
            compare(nested, ["Write pages", "Copy pictures"])
            verify(!row(view, "Write pages").showCancel)
            verify(!child(row(view, "Write pages"), "abort").visible)
            verify(child(r, "abort").visible)
            verify(screenshots.save(root, "task_list_expanded") !== "")

            lumerisTest.finishTask(parent)
            tryVerify(function() { return !child(r, "arrow").visible })
        }

        // The fold arrow stands out 3:1 from the list, as drawn, on both palettes.
        function test_arrowReadsAsDrawn_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_arrowReadsAsDrawn(data) {
            lumerisTest.setGraphicsDark(data.dark)
            var view = makeView()
            var parent = addTask("Export pictures", false, "")
            lumerisTest.addSubTask(parent, "Write pages", false)
            var r = row(view, "Export pictures")
            tryVerify(function() { return child(r, "arrow").visible })
            waitForRendering(root)
            var ratio = Items.strongestPixel(grabImage(root), root, child(r, "arrow"),
                                             function(pixel) { return Contrast.ratio(pixel, page.color) })
            verify(screenshots.save(root, "task_list_arrow_" + data.tag) !== "")
            lumerisTest.setGraphicsDark(true)
            verify(ratio >= 3, "the arrow stands out " + ratio.toFixed(2) + ":1")
            verify(row(view, "Write pages") === null)
        }
    }
}
