import QtQuick
import QtTest
import Lumeris 1.0

// The shared world reaches a root model made in QML, and the host document
// keeps the pages' contract.
TestCase {
    id: testCase
    name: "LumerisQuickTestSetup"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: rootModel
        VeldraModel {}
    }
    Component {
        id: page
        Rectangle { color: "steelblue" }
    }
    Component {
        id: otherPage
        Rectangle { color: "darkorange" }
    }

    function makeHost() {
        var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
        compare(component.status, Component.Ready, component.errorString())
        var host = createTemporaryObject(component, testCase)
        verify(host)
        return host
    }

    function test_rootModelSeesTheWorld() {
        var model = createTemporaryObject(rootModel, testCase)
        verify(model)
        var uuids = lumerisTest.writeFlights(3)
        compare(uuids.length, 3)
        compare(lumerisTest.flightUuids(), uuids)
        compare(model.flights.flights.count, 3)
        verify(lumerisTest.flightFile(uuids[0]).indexOf(lumerisTest.rootFolder) === 0)

        compare(model.robotsCount, 0)
        verify(lumerisTest.connectDrone(4, "T3-0004", "2023.1"))
        verify(!lumerisTest.connectDrone(4))
        compare(model.robotsCount, 1)
        compare(lumerisTest.droneIds(), [4])
        lumerisTest.disconnectDrone(4)
        compare(model.robotsCount, 0)

        verify(!model.hasPendingUpdates)
        lumerisTest.reportUpdate("9.1", ["faster"])
        verify(model.hasPendingUpdates)
        compare(model.newVersion, "9.1")
        lumerisTest.reportUpToDate()
        verify(!model.hasPendingUpdates)

        model.rebootComputer()
        compare(lumerisTest.shutdownArguments(), ["/r /f /t 0"])
        verify(lumerisTest.runTasks())
    }

    function test_hostKeepsThePagesContract() {
        var host = makeHost()
        compare(host.stackIndex, 1)
        compare(host.addPage(page), 0)
        compare(host.addPage(otherPage), 1)
        compare(host.pages.length, 2)
        verify(host.removePage(page))
        verify(!host.removePage(page))
        compare(host.pages.length, 1)
        compare(host.pages[0].color, Qt.color("darkorange"))
        compare(host.addPage(page), 1, "the removed page left the layer at once")
        verify(host.removePage(page))
        verify(host.removePage(otherPage))

        host.pushPageOnTop(page)
        compare(host.topPages.depth, 1)
        host.clearTopPages()
        compare(host.topPages.depth, 0)

        var loaded = host.load("qrc:/lumeristest/TestApplicationView.qml", { "width": 10 })
        verify(loaded)
        compare(loaded.parent, host.bar)

        host.popupWindow.isFullScreen = true
        verify(host.isFullScreen)
        var popup = host.popupWindow.createPopup(Qt.resolvedUrl("SelfOpeningPopup.qml"))
        verify(popup)
        compare(host.popups, [popup])
        tryCompare(popup, "opened", true)
        verify(screenshots.save(host, "lumerisquicktest_host") !== "")
        popup.close()
    }
}
