import QtQuick
import QtTest
import Color 1.0
import Notifications 1.0

// The notification list, history, palettes, icons and fading over a real
// notification centre.
Item {
    id: root
    width: 600
    height: 800

    NotificationList { id: list; width: 400; notifications: liveModel }
    NotificationHistory { id: history; x: 420; width: 400; notifications: historyModel }
    NotificationColor { id: colorFinder }
    Component { id: base; NotificationBase {} }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    // The texts an entry shows on screen.
    function shownTexts(item) {
        var texts = []
        if (item.visible && item.text !== undefined && item.text !== "" && item.contentWidth !== undefined)
            texts.push(item.text)
        for (var i = 0; i < item.children.length; ++i)
            texts = texts.concat(shownTexts(item.children[i]))
        return texts
    }
    function entries(container) {
        var result = []
        var column = container.children[container === list ? 0 : 1]
        for (var i = 0; i < column.children.length; ++i) {
            var child = column.children[i]
            if (child.objectName !== "emptyEntry" && child.title !== undefined)
                result.push(child)
        }
        return result
    }

    TestCase {
        name: "Notifications"
        when: windowShown

        function cleanup() {
            entries(list).forEach(function(entry) { entry.modelData.ack() })
            tryCompare(liveModel, "count", 0)
            source.setDark(true)
            list.blend = false
            list.maximumShown = -1
            list.showEmpty = Qt.binding(function() { return liveModel.count === 0 })
        }

        function test_1_empty_list_shows_one_entry() {
            compare(liveModel.count, 0)
            var empty = findNamed(list, "emptyEntry")
            verify(empty.visible)
            compare(empty.title, "No notification")
            verify(!findNamed(empty, "ackButton").visible)
            list.showEmpty = false
            verify(!empty.visible)
            verify(findNamed(history, "emptyEntry").visible)
        }

        function test_palettes_data() {
            return [
                { tag: "dark info", dark: true, record: "info", text: "#ffffff", background: "#222222" },
                { tag: "dark advisory", dark: true, record: "advisory", text: "#ffffff", background: "#0094ff" },
                { tag: "dark caution", dark: true, record: "caution", text: "#000000", background: "#fffa7c" },
                { tag: "dark warning", dark: true, record: "warning", text: "#000000", background: "#f49200" },
                { tag: "dark error", dark: true, record: "error", text: "#ffffff", background: "#f20800" },
                { tag: "dark critical", dark: true, record: "critical", text: "#ffffff", background: "#f20800" },
                { tag: "light info", dark: false, record: "info", text: "#000000", background: "#dddddd" },
                { tag: "light advisory", dark: false, record: "advisory", text: "#ffffff", background: "#0094ff" },
                { tag: "light caution", dark: false, record: "caution", text: "#000000", background: "#fffa7c" },
                { tag: "light warning", dark: false, record: "warning", text: "#000000", background: "#f49200" },
                { tag: "light error", dark: false, record: "error", text: "#ffffff", background: "#f20800" },
                { tag: "light critical", dark: false, record: "critical", text: "#ffffff", background: "#f20800" },
            ]
        }
        function test_palettes(data) {
            source.setDark(data.dark)
            compare(PalettesBase.isDark, data.dark)
            compare(NotificationPalettes.current, data.dark ? NotificationPalettes.dark : NotificationPalettes.light)
            var record = NotificationPalettes.current[data.record]
            compare(String(record.text), data.text)
            compare(String(record.background), data.background)
        }

        function test_colours_and_icons_by_level_data() {
            return [
                { tag: "information", level: 0, icon: "info", record: "info" },
                { tag: "advisory", level: 1, icon: "advisory", record: "advisory" },
                { tag: "caution", level: 2, icon: "caution", record: "caution" },
                { tag: "warning", level: 3, icon: "warning", record: "warning" },
                { tag: "error", level: 4, icon: "error", record: "error" },
                { tag: "critical", level: 5, icon: "critical", record: "critical" },
                { tag: "unknown level 7", level: 7, icon: "error", record: "info" },
            ]
        }
        // Each level's entry draws in its colours, its texts and icon reading
        // 4.5:1 and 3:1 on the background it draws (the screen check, from
        // the drawn pixels, on both palettes): the level's background
        // lightened, darker where white would not read on it.
        function test_colours_and_icons_by_level(data) {
            var entry = createTemporaryObject(base, root, { level: data.level, title: "Could not save",
                                                            message: "1 of 5 pictures", width: 400, y: 500 })
            compare(entry.findIcon(data.level), "qrc:/icons/" + data.icon + ".png")
            compare(colorFinder.findColors(data.level), NotificationPalettes.current[data.record])
            compare(entry.colors, NotificationPalettes.current[data.record])
            waitForRendering(entry)
            compare(screenshots.check(entry), [])
        }

        function test_switching_palette_recolours_an_entry() {
            var entry = createTemporaryObject(base, root, { level: 0, title: "t" })
            compare(String(entry.colors.background), "#222222")
            source.setDark(false)
            compare(String(entry.colors.background), "#dddddd")
            compare(String(entry.colors.text), "#000000")
            compare(String(entry.background.color), String(Qt.lighter("#dddddd", 1.3)))
        }

        function test_live_entry_acknowledge_fold_and_actions() {
            source.post("Flight imported", "a long message about the import", 0, ["open", "show"])
            tryCompare(liveModel, "count", 1)
            var entry = entries(list)[0]
            verify(!findNamed(list, "emptyEntry").visible)
            compare(entry.title, "Flight imported")
            verify(shownTexts(entry).indexOf("Flight imported") >= 0, shownTexts(entry))
            verify(shownTexts(entry).indexOf("a long message about the import") >= 0, shownTexts(entry))
            // A click on the body folds and unfolds the message only.
            waitForRendering(entry)
            compare(entry.maxLineCount, 1)
            mouseClick(entry, 20, entry.height / 2)
            compare(entry.maxLineCount, 999)
            mouseClick(entry, 20, entry.height / 2)
            compare(entry.maxLineCount, 1)
            compare(liveModel.count, 1)
            // Actions trigger through their model.
            eventRecorder.clear()
            var buttons = []
            function collect(item) {
                if (item.identifier === "notification_action")
                    buttons.push(item)
                for (var i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(entry)
            compare(buttons.length, 2)
            mouseClick(buttons[0])
            compare(source.triggered, 1)
            compare(eventRecorder.last().name, "notification_action")
            // The check mark acknowledges it: a picture, no glyph of a font.
            var ack = findNamed(entry, "ackButton")
            verify(ack.visible)
            compare(ack.text, "")
            compare(ack.source.toString(), "qrc:/icons/check.png")
            mouseClick(ack)
            tryCompare(liveModel, "count", 0)
            compare(eventRecorder.last().name, "notification_ack")
            // The history keeps it, without acknowledge button.
            verify(historyModel.count >= 1)
            var past = entries(history)
            verify(past.length >= 1)
            compare(past[0].title, "Flight imported")
            verify(shownTexts(past[0]).indexOf("Flight imported") >= 0, shownTexts(past[0]))
            verify(shownTexts(past[0]).indexOf("a long message about the import") >= 0, shownTexts(past[0]))
            verify(/^\d\d:\d\d:\d\d$/.test(past[0].date))
        }

        // Capped, the list shows only the newest, and an older one comes
        // back when a newer one leaves.
        function test_capped_list_shows_the_newest() {
            for (var title of ["First", "Second", "Third", "Fourth"])
                source.post(title, "", 0, [])
            tryCompare(liveModel, "count", 4)
            list.maximumShown = 2
            var shown = function() {
                return entries(list).filter(function(entry) { return entry.visible })
                                    .map(function(entry) { return entry.title })
            }
            compare(shown(), ["Third", "Fourth"])
            entries(list)[3].modelData.ack()
            tryCompare(liveModel, "count", 3)
            compare(shown(), ["Second", "Third"])
            list.maximumShown = -1
            compare(shown(), ["First", "Second", "Third"])
        }

        // Capped to one, the list is never higher than its `entryHeight`,
        // whatever the notification shown, so a room of that height holds it
        // and never needs to grow.
        function test_entry_height_holds_the_newest() {
            list.maximumShown = 1
            list.showEmpty = false
            var room = list.entryHeight
            verify(room > 0)
            source.post("Report created", "", 0, [])
            source.post("Could not save", "1 of 5 pictures: " + "a long reason ".repeat(40), 0, [])
            tryCompare(liveModel, "count", 2)
            tryCompare(list, "height", room)
            entries(list)[1].modelData.ack()
            tryCompare(liveModel, "count", 1)
            verify(list.height > 0 && list.height <= room, list.height)
            compare(list.entryHeight, room)
        }

        // The history shows a long message whole; a live entry folds it.
        function test_history_shows_long_messages_whole() {
            var message = "The flight could not be imported because the camera card was removed while "
                          + "its files were copied; plug it in again and start the import once more"
            source.post("Import failed", message, 0, [])
            tryCompare(liveModel, "count", 1)
            function messageLabel(entry) {
                var found = null
                function walk(item) {
                    if (item.text === message)
                        found = item
                    for (var i = 0; i < item.children.length; ++i)
                        walk(item.children[i])
                }
                walk(entry)
                return found
            }
            var live = messageLabel(entries(list)[0])
            waitForRendering(list)
            verify(live.truncated, "folded while live")
            mouseClick(findNamed(entries(list)[0], "ackButton"))
            tryCompare(liveModel, "count", 0)
            var past = messageLabel(entries(history)[0])
            waitForRendering(history)
            verify(past.lineCount > 1, past.lineCount)
            verify(!past.truncated)
        }

        function test_blended_entry_fades_to_0_3_in_70_ticks() {
            source.post("Fading", "", 1, [])
            tryCompare(liveModel, "count", 1)
            var entry = entries(list)[0]
            var timer = entry.fadeTimer
            compare(timer.interval, 100)
            verify(timer.repeat)
            verify(!timer.running)
            list.blend = true
            verify(timer.running)
            compare(entry.opacity, 1)
            for (var tick = 0; tick < 69; ++tick)
                timer.triggered()
            fuzzyCompare(entry.opacity, 0.31, 1e-9)
            timer.triggered()
            fuzzyCompare(entry.opacity, 0.3, 1e-9)
            for (tick = 0; tick < 10; ++tick)
                timer.triggered()
            fuzzyCompare(entry.opacity, 0.3, 1e-9)
            // Hovering restores full opacity.
            mouseMove(entry, 20, entry.height / 2)
            tryCompare(entry, "opacity", 1)
            compare(entry.value, 100)
        }
    }
}
