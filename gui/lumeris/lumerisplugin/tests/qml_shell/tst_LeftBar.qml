import QtQuick
import QtTest
import Lumeris 1.0

// The navigation bar in the host of the pages, over the shared world: one page
// at a time, the tab rules against the host's stack, the Drone tab following
// the drones, the update button, the notification counter, the bottom
// buttons and their identifiers.
TestCase {
    id: testCase
    name: "LeftBar"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    property var host: null
    property var bar: null
    property var model: null

    Component {
        id: rootModel
        VeldraModel {}
    }

    function init() {
        eventRecorder.clear()
        var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
        compare(component.status, Component.Ready, component.errorString())
        host = createTemporaryObject(component, testCase)
        model = createTemporaryObject(rootModel, testCase)
        host.veldramodel = model
        bar = host.load("qrc:/qml/LeftBar.qml", { "veldramodel": model })
        verify(bar, "the bar loads")
        waitForRendering(host)
    }

    function cleanup() {
        lumerisTest.disconnectAllDrones()
        lumerisTest.reportUpToDate()
        if (bar)
            bar.destroy()
        bar = null
    }

    function child(name) {
        var found = findChild(bar, name)
        verify(found, name)
        return found
    }

    function pageSources() {
        return host.pages.map(function (page) { return String(page.source) })
    }

    function checkedTabs() {
        return ["homeTab", "inspectionTab", "importTab", "droneTab"].filter(function (name) {
            return child(name).checked
        })
    }

    function eventNames() {
        return eventRecorder.events.map(function (event) { return event.name })
    }

    function test_startShowsHome() {
        compare(checkedTabs(), ["homeTab"])
        compare(pageSources(), ["qrc:/qml/view/welcomepage-view.qml"])
        compare(host.stackIndex, 1)
        verify(!child("droneTab").visible, "no drone, no Drone tab")
        verify(!child("updateButton").visible, "no update reported")
        verify(child("notificationsPopup").opened, "the live notifications are open")
        compare(bar.width, 250)
        screenshots.save(host, "leftbar_start")
    }

    // With the Quick Controls style loaded (as in the program), the tabs'
    // texts still stand out: the checked one from the checked background,
    // the others from the bar's; and both follow the application's palette.
    function test_tabTextsStandOut() {
        var background = bar.palette.base
        ;["homeTab", "inspectionTab", "importTab"].forEach(function (name) {
            var tab = child(name)
            var label = tab.contentItem.children[0]
            var behind = tab.checked ? tab.checkedColor : background
            verify(tab.contrast(label.color, behind) >= 4.5, name + ": " + label.color + " on " + behind)
        })
        verify(Qt.colorEqual(child("homeTab").checkedColor, bar.palette.button), "the application's button colour")
        verify(Qt.colorEqual(child("importTab").contentItem.children[0].color, bar.palette.windowText))
    }

    // The Control module's controls whose colours default to a palette role
    // take it from the application's palette here too.
    function test_controlColoursFollowTheApplication_data() {
        return [
            { tag: "SpinBox", body: "C.SpinBox {}", property: "color", role: "windowText" },
            { tag: "TextArea", body: "C.TextArea { text: 'x' }", property: "color", role: "windowText" },
            { tag: "RangeSlider", body: "C.RangeSlider {}", property: "handleColor", role: "button" },
            { tag: "ScrollBar", body: "C.ScrollBar {}", property: "scrollBarColor", role: "base" },
            { tag: "CheckBox", body: "C.CheckBox {}", property: "color", role: "windowText" },
            { tag: "TabButton", body: "C.TabButton {}", property: "checkedColor", role: "button" },
        ]
    }
    function test_controlColoursFollowTheApplication(data) {
        var control = Qt.createQmlObject("import QtQuick\nimport Control 1.0 as C\n" + data.body, bar, data.tag)
        verify(Qt.colorEqual(control[data.property], bar.palette[data.role]),
               control[data.property] + " is not " + bar.palette[data.role])
        control.destroy()
    }

    // Each tab checked from the pages layer shows its own page, alone; the
    // previous page is destroyed.
    function test_tabsShowTheirPage_data() {
        return [
            { tag: "inspections", tab: "inspectionTab", page: "qrc:/qml/view/inspection-view.qml", id: "show_inspection" },
            { tag: "import", tab: "importTab", page: "qrc:/qml/view/importflightpage-view.qml", id: "show_import" },
            { tag: "home", tab: "homeTab", page: "qrc:/qml/view/welcomepage-view.qml", id: "show_home" },
        ]
    }
    function test_tabsShowTheirPage(data) {
        var first = host.pages[0]
        mouseClick(child("inspectionTab"))
        mouseClick(child(data.tab))
        compare(checkedTabs(), [data.tab])
        compare(pageSources(), [data.page])
        compare(host.stackIndex, 1)
        compare(eventRecorder.last().name, data.id)
        compare(eventRecorder.last().value, "")
        verify(host.pages[0] !== first, "rebuilt each time its tab is checked")
    }

    // A flight view (stack index 0) unchecks every tab and drops the page;
    // the tab then clicked shows its own page at once, alone.
    function test_fromAFlightViewTheClickedTabShowsItsPage_data() {
        return [
            { tag: "inspections", tab: "inspectionTab", page: "qrc:/qml/view/inspection-view.qml" },
            { tag: "import", tab: "importTab", page: "qrc:/qml/view/importflightpage-view.qml" },
            { tag: "drone", tab: "droneTab", page: "qrc:/qml/view/drone-page.qml", drone: true },
            { tag: "home", tab: "homeTab", page: "qrc:/qml/view/welcomepage-view.qml" },
        ]
    }
    function test_fromAFlightViewTheClickedTabShowsItsPage(data) {
        if (data.drone)
            verify(lumerisTest.connectDrone(1))
        host.stackIndex = 0
        compare(checkedTabs(), [])
        compare(host.pages.length, 0)

        mouseClick(child(data.tab))
        compare(host.stackIndex, 1)
        compare(checkedTabs(), [data.tab])
        compare(pageSources(), [data.page])
    }

    // Back on the pages layer by any other way (the last flight closed),
    // Home shows.
    function test_returningToThePagesLayerShowsHome() {
        mouseClick(child("importTab"))
        compare(pageSources(), ["qrc:/qml/view/importflightpage-view.qml"])
        host.stackIndex = 0
        compare(checkedTabs(), [])
        host.stackIndex = 1
        compare(checkedTabs(), ["homeTab"])
        compare(pageSources(), ["qrc:/qml/view/welcomepage-view.qml"])
    }

    function test_droneTabFollowsTheDrones() {
        var droneTab = child("droneTab")
        verify(!droneTab.visible)
        verify(lumerisTest.connectDrone(1))
        verify(droneTab.visible)
        mouseClick(droneTab)
        compare(checkedTabs(), ["droneTab"])
        compare(pageSources(), ["qrc:/qml/view/drone-page.qml"])
        compare(eventRecorder.last().name, "show_drone")

        verify(lumerisTest.connectDrone(2))
        lumerisTest.disconnectDrone(1)
        verify(droneTab.visible, "one drone left")
        compare(pageSources(), ["qrc:/qml/view/drone-page.qml"])
        screenshots.save(host, "leftbar_drone")

        lumerisTest.disconnectDrone(2)
        verify(!droneTab.visible)
        compare(checkedTabs(), ["homeTab"], "the last drone gone, back to Home")
        compare(pageSources(), ["qrc:/qml/view/welcomepage-view.qml"])
    }

    function test_droneLeavingWhileAnotherPageShowsChangesNothing() {
        mouseClick(child("inspectionTab"))
        var page = host.pages[0]
        verify(lumerisTest.connectDrone(3))
        lumerisTest.disconnectDrone(3)
        compare(checkedTabs(), ["inspectionTab"])
        compare(host.pages, [page])
    }

    function test_destroyingTheBarRemovesItsPage() {
        compare(host.pages.length, 1)
        bar.destroy()
        bar = null
        tryVerify(function () { return host.pages.length === 0 }, 5000, "the page went with the bar")
    }

    function test_updateButtonAppearsWithAnUpdate() {
        var button = child("updateButton")
        verify(!button.visible)
        lumerisTest.reportUpdate("2.1.0", ["Faster imports", "Safer deletion"])
        verify(button.visible)
        waitForRendering(host)
        mouseClick(button)
        compare(eventRecorder.last().name, "show_update")
        var popup = child("updatePopup")
        tryCompare(popup, "opened", true)
        compare(findChild(popup.contentItem, "updateTitle").text, "Lumeris 2.1.0 is now available !")
        screenshots.save(popup.contentItem, "leftbar_update_popup")
        mouseClick(findChild(popup.contentItem, "updateAgree"))
        compare(eventRecorder.last().name, "agree_optin_button")
        tryCompare(popup, "visible", false)

        lumerisTest.reportUpToDate()
        verify(!button.visible)
    }

    function test_historyCounterResetsWhenShown() {
        var badge = child("historyBadge")
        compare(badge.text, "")
        lumerisTest.notify()
        lumerisTest.notify()
        compare(badge.text, "2")
        compare(bar.historyModel.newNotifications, 2)
        waitForRendering(host)
        screenshots.save(host, "leftbar_live_notifications")
        mouseClick(child("historyButton"))
        compare(eventRecorder.last().name, "show_history")
        tryCompare(child("historyPopup"), "opened", true)
        compare(badge.text, "")
        compare(bar.historyModel.newNotifications, 0)

        // While it is open, a press on the button only closes it.
        var logged = eventRecorder.count
        mouseClick(child("historyButton"))
        tryCompare(child("historyPopup"), "visible", false)
        compare(eventRecorder.count, logged)
    }

    // Settings go on top of everything; any tab click takes them away.
    function test_settingsOnTopUntilATabIsClicked() {
        mouseClick(child("settingsButton"))
        compare(eventRecorder.last().name, "show_settings")
        compare(host.topPages.depth, 1)
        tryCompare(host.topPages.currentItem, "status", Loader.Ready, 5000, "the settings page host loads")
        mouseClick(child("settingsButton"))
        compare(host.topPages.depth, 1, "cleared before pushing again")
        // The settings cover the bar; a tab clicked by the program still clears them.
        child("homeTab").clicked()
        compare(host.topPages.depth, 0)
    }

    // "Get support" follows the support address setting; while it is empty
    // the Help entry, which holds nothing else, is not offered.
    function test_helpOpensTheSupportAddress() {
        lumerisTest.clearOpenedUrls()
        verify(!child("helpButton").visible, "no address, no Help entry")

        lumerisTest.setSetting("support/url", "https://support.example.test/lumeris")
        var other = host.load("qrc:/qml/LeftBar.qml", { "veldramodel": model })
        var otherPopup = findChild(other, "helpPopup")
        verify(findChild(other, "helpButton").visible)
        mouseClick(findChild(other, "helpButton"))
        compare(eventRecorder.last().name, "show_help")
        tryCompare(otherPopup, "opened", true)
        var support = findChild(otherPopup.contentItem, "getSupport")
        verify(support.enabled)
        mouseClick(support)
        compare(eventRecorder.last().name, "get_support")
        compare(lumerisTest.openedUrls(), ["https://support.example.test/lumeris"])
        tryCompare(otherPopup, "visible", false)
        other.destroy()
        lumerisTest.setSetting("support/url", "")
    }

    function test_identifiersReachTheRecorder() {
        lumerisTest.connectDrone(5)
        lumerisTest.reportUpdate("3.0.0", [])
        waitForRendering(host)
        // Help is offered only with a support address (its own test).
        var names = ["homeTab", "inspectionTab", "importTab", "droneTab", "historyButton", "updateButton",
                     "settingsButton"]
        var popups = ["historyPopup", "updatePopup", "helpPopup"]
        for (var i = 0; i < names.length; ++i) {
            mouseClick(child(names[i]))
            for (var k = 0; k < popups.length; ++k)
                child(popups[k]).close()
        }
        var recorded = eventNames()
        var expected = ["show_home", "show_inspection", "show_import", "show_drone", "show_history", "show_update",
                        "show_settings"]
        for (var j = 0; j < expected.length; ++j)
            verify(recorded.indexOf(expected[j]) >= 0, expected[j] + " in " + recorded)
    }

    function test_hamburgerCollapsesTheBar() {
        mouseClick(child("hamburger"))
        verify(bar.collapsed)
        verify(bar.width < 100)
        screenshots.save(host, "leftbar_collapsed")
        mouseClick(child("hamburger"))
        verify(!bar.collapsed)
        compare(bar.width, 250)
    }

    function test_userRowShowsTheNameAndLogsOut() {
        var login = bar.userLogin
        verify(login)
        login.login(lumerisTest.testUserName, lumerisTest.testPassword)
        tryVerify(function () { return login.name !== "" })
        verify(child("userName").text.indexOf("<b>" + login.name + "</b>") > 0)
        // The session's live notifications end with it; the history keeps them.
        var live = bar.liveNotifications.count
        lumerisTest.notify()
        tryCompare(bar.liveNotifications, "count", live + 1)
        var recorded = bar.historyModel.count
        mouseClick(child("logout"))
        tryCompare(login, "name", "")
        compare(bar.liveNotifications.count, 0)
        compare(bar.historyModel.count, recorded)
        var next = host.load("qrc:/qml/LeftBar.qml", { "veldramodel": model })
        compare(next.liveNotifications.count, 0, "the last session's notifications come back")
        next.destroy()
    }

    // The tool tips are made when their area is first hovered, and show
    // after their delay while it stays hovered.
    function test_hoveredAreasShowTheirToolTips_data() {
        return [{ tag: "foot", area: "foot", tip: "footToolTip", text: "Show About window" },
                { tag: "menu", area: "hamburger", tip: "hamburgerToolTip", text: "Collapse/Expand menu" }]
    }
    function test_hoveredAreasShowTheirToolTips(data) {
        compare(findChild(bar, data.tip), null, "made before it is needed")
        mouseMove(child(data.area))
        tryVerify(function () { var tip = findChild(bar, data.tip); return tip !== null && tip.opened }, 5000)
        compare(findChild(bar, data.tip).text, data.text)
        mouseMove(bar, bar.width - 1, 1)
        tryVerify(function () { var tip = findChild(bar, data.tip); return tip === null || !tip.visible })
    }

    function test_footOpensTheAboutWindow() {
        mouseClick(child("foot"))
        tryCompare(child("aboutPopup"), "opened", true)
        child("aboutPopup").close()
    }
}
