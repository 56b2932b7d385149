import QtQuick
import QtTest
import Lumeris 1.0

// The Drone page over drones of the shared world: the selector only with two
// drones, the drone's information, emptying its storages, its firmware state
// and the popup that follows a finished flash.
TestCase {
    id: testCase
    name: "DronePage"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    property var host: null
    property var model: null

    Component {
        id: rootModel
        VeldraModel {}
    }

    function init() {
        var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
        compare(component.status, Component.Ready, component.errorString())
        host = createTemporaryObject(component, testCase, { "width": 1400, "height": 900 })
        model = createTemporaryObject(rootModel, testCase)
        host.veldramodel = model
    }

    function cleanup() {
        lumerisTest.droneIds().forEach(function (id) { lumerisTest.finishFlash(id) })
        lumerisTest.disconnectAllDrones()
    }

    function openPage() {
        var page = host.load("qrc:/qml/view/drone-page.qml",
                             { "robotList": model.createRobotListModel(host), "width": 1300, "height": 850 })
        verify(page, "the page loads")
        return page
    }

    function shownDrone(page) {
        tryVerify(function () { return page.current !== null }, 2000, "a drone is shown")
        return page.current
    }

    function test_oneDroneWithoutSelector() {
        verify(lumerisTest.connectDrone(1, "T3-0001", "2023.1"))
        var page = openPage()
        verify(!page.selector.visible)
        var drone = shownDrone(page)
        compare(findChild(drone, "droneId").text, "T3-0001")
        compare(findChild(drone, "flightHours").text, "01:02:03")
        compare(findChild(drone, "armingCount").text, "42")
        compare(findChild(drone, "obcStorage").height, findChild(drone, "droneInformation").height)
        compare(findChild(drone, "cameraStorage").height, findChild(drone, "droneInformation").height)
        waitForRendering(host)
        screenshots.save(host, "drone_page")
    }

    function test_selectorOnlyWithTwoDrones() {
        verify(lumerisTest.connectDrone(1, "T3-0001"))
        var page = openPage()
        verify(!page.selector.visible)
        verify(lumerisTest.connectDrone(2, "T3-0002"))
        verify(page.selector.visible)
        page.selector.currentIndex = 1
        tryCompare(findChild(shownDrone(page), "droneId"), "text", "T3-0002")
        waitForRendering(host)
        screenshots.save(host, "drone_page_two_drones")
        lumerisTest.disconnectDrone(1)
        verify(!page.selector.visible)
        tryCompare(findChild(shownDrone(page), "droneId"), "text", "T3-0002")

        // The drone shown goes away: the other one is shown.
        verify(lumerisTest.connectDrone(1, "T3-0001"))
        page.selector.currentIndex = 0
        tryCompare(findChild(shownDrone(page), "droneId"), "text", "T3-0002")
        lumerisTest.disconnectDrone(2)
        tryCompare(findChild(shownDrone(page), "droneId"), "text", "T3-0001")
        waitForRendering(host)
    }

    // "EMPTY STORAGE" asks first and empties only on "Continue"; "DELETE DEBUG
    // DATA", offered on the onboard computer only, asks nothing.
    function test_emptyingTheStorages() {
        verify(lumerisTest.connectDrone(3))
        var drone = shownDrone(openPage())
        var obc = findChild(drone, "obcStorage")
        var camera = findChild(drone, "cameraStorage")
        verify(!findChild(camera, "deleteDebugData").visible, "no debug data on the camera")
        compare(findChild(obc, "availableText").text, "384.5 GB available of 512.0 GB")
        compare(findChild(obc, "usedBar").value, 127.5)

        waitForRendering(host)
        mouseClick(findChild(obc, "emptyStorage"))
        var confirmation = findChild(obc, "clearConfirmation")
        tryCompare(confirmation, "opened", true)
        compare(lumerisTest.storageClears(3), [], "nothing before the answer")
        screenshots.save(host, "drone_clear_storage")
        confirmation.aborted()
        confirmation.close()
        compare(lumerisTest.storageClears(3), [])
        mouseClick(findChild(obc, "emptyStorage"))
        tryCompare(confirmation, "opened", true)
        confirmation.accepted()
        compare(lumerisTest.storageClears(3), ["obc:all"])
        confirmation.close()
        tryCompare(confirmation, "visible", false)

        mouseClick(findChild(obc, "deleteDebugData"))
        compare(lumerisTest.storageClears(3), ["obc:all", "obc:debug"], "at once")
    }

    function test_inaccessibleStorage() {
        verify(lumerisTest.connectDrone(4))
        var camera = findChild(shownDrone(openPage()), "cameraStorage")
        var empty = findChild(camera, "emptyStorage")
        verify(empty.enabled)
        compare(empty.tooltip, "")
        lumerisTest.setStorageAccessible(4, "camera", false)
        verify(!empty.enabled)
        var lines = empty.tooltip.split("\n")
        compare(lines.length, 8)
        compare(lines[0], "Storage is not accessible")
        compare(lines[6], "- As a  last resort, try to restart your computer")
        compare(lines[7], "CAUTION: Do not rename SD cards partitions")
    }

    function test_firmwareStates_data() {
        return [
            { tag: "older drone", drone: "2023.1", latest: "2024.5", state: "Update your drone to <b>2024.5</b>", offer: true },
            { tag: "same version", drone: "2024.5", latest: "2024.5", state: "Your drone is up to date", offer: false },
        ]
    }
    function test_firmwareStates(data) {
        lumerisTest.reportFirmware(data.latest)
        verify(lumerisTest.connectDrone(5, "", data.drone))
        var status = findChild(shownDrone(openPage()), "droneStatus")
        compare(findChild(status, "currentVersion").text, "Current version: <b>" + data.drone + "</b>")
        verify(findChild(status, "updateState").visible)
        compare(findChild(status, "updateState").text, data.state)
        compare(findChild(status, "updateNow").visible, data.offer)
    }

    // A flash started on the page shows its progress, then the window shows
    // "UPDATE FINISHED" once.
    function test_flashFinishedPopupOnce() {
        lumerisTest.reportFirmware("2024.5")
        verify(lumerisTest.connectDrone(6, "", "2023.1"))
        var status = findChild(shownDrone(openPage()), "droneStatus")
        waitForRendering(host)
        mouseClick(findChild(status, "updateNow"))
        tryVerify(function () { return status.flashing })
        verify(findChild(status, "progress").visible)
        verify(!findChild(status, "firmwareRow").visible)
        tryVerify(function () { return findChild(status, "progress").rightText !== "" })
        screenshots.save(status, "drone_flashing")
        compare(host.popups.length, 0)

        lumerisTest.finishFlash(6)
        tryVerify(function () { return !status.flashing })
        compare(host.popups.length, 1)
        var finished = host.popups[0]
        tryCompare(finished, "opened", true)
        screenshots.save(host, "drone_update_finished")
        mouseClick(findChild(finished.contentItem, "ok"))
        tryCompare(finished, "visible", false)
        compare(host.popups.length, 1, "once")
    }

    function test_customFirmwareIsFlashed() {
        verify(lumerisTest.connectDrone(7))
        var status = findChild(shownDrone(openPage()), "droneStatus")
        status.flashCustom(lumerisTest.rootFolder + "/custom.swu")
        tryVerify(function () { return status.flashing })
        lumerisTest.finishFlash(7)
        tryVerify(function () { return !status.flashing })
        compare(host.popups.length, 1)
        host.popups[0].close()
    }
}
