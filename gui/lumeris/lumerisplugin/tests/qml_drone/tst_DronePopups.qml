import QtQuick
import QtTest
import Lumeris 1.0

// The two popups of drones that connect: the firmware update offer, which
// closes itself when its flash ends and has the window show "UPDATE
// FINISHED" once, and the too-old-application notice.
TestCase {
    id: testCase
    name: "DronePopups"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    property var host: null

    function init() {
        var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
        compare(component.status, Component.Ready, component.errorString())
        host = createTemporaryObject(component, testCase)
    }

    function cleanup() {
        lumerisTest.droneIds().forEach(function (id) { lumerisTest.finishFlash(id) })
        lumerisTest.disconnectAllDrones()
    }

    function test_notUpToDatePopupFlashesAndCloses() {
        lumerisTest.reportFirmware("2024.5")
        verify(lumerisTest.connectDrone(8, "", "2023.1"))
        var popup = host.load("qrc:/qml/RobotNotUpToDatePopup.qml", {}, host)
        verify(popup)
        popup.openPopup(8, "2023.1", "2024.5")
        tryCompare(popup, "opened", true)
        verify(popup.updater)
        compare(findChild(popup.contentItem, "versions").text,
                "The last drone you connected is not up to date. You are using version 2023.1 and version 2024.5 is now available")
        screenshots.save(popup.contentItem, "robot_not_up_to_date")

        mouseClick(findChild(popup.contentItem, "updateDrone"))
        tryVerify(function () { return popup.flashing })
        verify(!findChild(popup.contentItem, "later").enabled)
        verify(!findChild(popup.contentItem, "updateDrone").enabled)
        verify(findChild(popup.contentItem, "progress").visible)

        lumerisTest.finishFlash(8)
        tryCompare(popup, "visible", false)
        compare(host.popups.length, 1)
        tryCompare(host.popups[0], "opened", true)
        tryCompare(popup, "updater", null, 5000, "closing lets the updater go")
        host.popups[0].close()
        wait(0)
        compare(host.popups.length, 1, "once")
    }

    function test_laterCloses() {
        verify(lumerisTest.connectDrone(9, "", "2023.1"))
        var popup = host.load("qrc:/qml/RobotNotUpToDatePopup.qml", {}, host)
        popup.openPopup(9, "2023.1", "2024.5")
        tryCompare(popup, "opened", true)
        mouseClick(findChild(popup.contentItem, "later"))
        tryCompare(popup, "visible", false)
        compare(host.popups.length, 0)
    }

    function test_incompatibleDrone() {
        var popup = host.load("qrc:/qml/IncompatibleRobotPopup.qml", {}, host)
        verify(popup)
        popup.openPopup("192.168.1.12")
        tryCompare(popup, "opened", true)
        mouseClick(testCase, 5, 5)
        verify(popup.visible, "closed only by its button")
        screenshots.save(popup.contentItem, "incompatible_robot")
        mouseClick(findChild(popup.contentItem, "close"))
        tryCompare(popup, "visible", false)
    }
}
